// Benchmark builds only, written inline after the screen: like every script after a stylesheet
// it waits for the stylesheet, so its two frames come after the written screen's first frame.
// When that screen is hidden, the page's own script signals once it has drawn the right one.
import { signalBenchReady } from '../bench';
import { START_ATTRIBUTE } from './startLook';

if (document.documentElement.getAttribute(START_ATTRIBUTE) === 'written') signalBenchReady();
