// @vitest-environment jsdom
import { fireEvent } from '@testing-library/preact';
import { hydrate, render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { CalculatorScreen } from '../components/CalculatorScreen';
import { screenMarkup } from './screenMarkup';
import { PRERENDERED_START } from './startLook';

const containers: HTMLElement[] = [];
function container(): HTMLElement {
  const element = document.createElement('div');
  document.body.append(element);
  containers.push(element);
  return element;
}

afterEach(() => {
  for (const element of containers.splice(0)) {
    render(null, element);
    element.remove();
  }
});

// The string writer puts an input's empty value and the chosen option into attributes, where the
// script sets only properties; everything else must be what the script itself draws.
const comparable = (element: Element) =>
  element.innerHTML.replaceAll(' value=""', '').replaceAll(' selected=""', '');

describe('the screen written at build time', () => {
  it('is what the script draws for a first run', () => {
    const written = container();
    written.innerHTML = screenMarkup();
    const drawn = container();
    render(<CalculatorScreen start={PRERENDERED_START} />, drawn);
    expect(comparable(written)).toBe(comparable(drawn));
    // Before any script runs, the language choice already shows English.
    expect(written.querySelector('select')!.value).toBe('en');
  });

  it('is taken over as it stands and then works', () => {
    const root = container();
    root.innerHTML = screenMarkup();
    const heading = root.querySelector('h1');
    const inputs = [...root.querySelectorAll('input')];
    hydrate(<CalculatorScreen start={PRERENDERED_START} />, root);

    // The same elements, no copies beside them.
    expect(root.querySelector('h1')).toBe(heading);
    expect(root.querySelectorAll('main')).toHaveLength(1);
    ['2', '4', '3'].forEach((text, index) =>
      fireEvent.input(inputs[index]!, { target: { value: text } }),
    );
    expect(inputs.map((input) => input.value)).toEqual(['2', '4', '3', '6']);
  });
});
