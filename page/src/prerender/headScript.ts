// Written inline into the document's head at build time, ahead of the stylesheet: it decides,
// before anything is drawn, whether the screen written into the page may show (startLook.ts).
import { readStart, START_ATTRIBUTE, startState } from './startLook';

document.documentElement.setAttribute(START_ATTRIBUTE, startState(readStart()));
