import { render } from 'preact';
import { signalBenchReady } from './bench';
import { CalculatorScreen } from './components/CalculatorScreen';
import './index.css';

const root = document.getElementById('root');
if (root) {
  render(<CalculatorScreen />, root);
  if (__PAGE_BENCH__) signalBenchReady();
}
