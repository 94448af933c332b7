import { render } from 'preact';
import { signalBenchReady } from './bench';
import { CalculatorScreen } from './components/CalculatorScreen';
import './index.css';

// The entry document holds nothing but an empty root: the screen is drawn here, once, already in
// the saved look and language, so no frame of another look or language ever shows.
const root = document.getElementById('root');
if (root) {
  render(<CalculatorScreen />, root);
  if (__PAGE_BENCH__) signalBenchReady();
}
