import { hydrate, render } from 'preact';
import { signalBenchReady } from './bench';
import { CalculatorScreen } from './components/CalculatorScreen';
import { matchesPrerendered, readStart, START_ATTRIBUTE } from './prerender/startLook';
import './index.css';

const root = document.getElementById('root');
if (root) {
  const start = readStart();
  const screen = <CalculatorScreen start={start} />;
  if (root.hasChildNodes() && matchesPrerendered(start)) {
    // The screen written into the page is this start's: take it over as it stands.
    hydrate(screen, root);
  } else {
    root.replaceChildren();
    render(screen, root);
    if (__PAGE_BENCH__) signalBenchReady();
  }
  // In the same task as the render, so no frame falls between the two.
  document.documentElement.removeAttribute(START_ATTRIBUTE);
}
