// Run at build time in Node: the markup of the screen for a first run's look and language.
import { renderToString } from 'preact-render-to-string';
import { CalculatorScreen } from '../components/CalculatorScreen';
import { PRERENDERED_START } from './startLook';

export function screenMarkup(): string {
  return renderToString(<CalculatorScreen start={PRERENDERED_START} />);
}
