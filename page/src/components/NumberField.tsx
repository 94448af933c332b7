import type { JSX } from 'preact';
import { classNames } from '../classNames';
import type { FieldKey } from '../solver/fields';
import { sanitizeInput } from '../solver/sanitizeInput';
import { SHARED_TEXTS } from '../texts';

export interface NumberFieldProps {
  field: FieldKey;
  label: string;
  value: string;
  onChange: (text: string) => void;
  isCalculated: boolean;
  onSetResult: (field: FieldKey) => void;
  tabIndex: number;
}

const INPUT_BASE =
  'w-full py-3 px-4 rounded-xl border-none outline-none font-medium text-lg ' +
  'hover:bg-gray-200 dark:hover:bg-black/40 ' +
  'focus:ring-2 focus:ring-blue-500/50 focus:bg-white dark:focus:bg-black/60';

// The result look has no transition, so entering it is instant while leaving it fades.
const INPUT_NORMAL =
  'text-gray-900 dark:text-gray-100 bg-gray-100 dark:bg-black/20 cursor-text ' +
  'transition-all duration-300';
const INPUT_RESULT =
  'text-blue-600 dark:text-blue-400 bg-blue-50/50 dark:bg-blue-500/10 ' +
  'ring-2 ring-blue-500/30 cursor-default select-none';

const MARKER_BASE =
  'absolute -top-2 -right-2 z-10 size-4 rounded-full border-none outline-none ' +
  'transition-all duration-300';
const MARKER_NORMAL =
  'bg-gray-300 dark:bg-gray-600 hover:bg-gray-400 dark:hover:bg-gray-500 hover:scale-110 ' +
  'cursor-pointer';
const MARKER_RESULT = 'bg-blue-500 shadow-[0_0_10px_rgba(59,130,246,0.5)] scale-110 cursor-default';

/** One of the four inputs: a label, a number input and the marker that makes it the result. */
export function NumberField({
  field,
  label,
  value,
  onChange,
  isCalculated,
  onSetResult,
  tabIndex,
}: NumberFieldProps) {
  const handleInput = (event: JSX.TargetedEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const raw = input.value;
    const cleaned = sanitizeInput(raw);
    if (cleaned !== raw) {
      // Show the cleaned text at once and keep the caret where the user was typing.
      const typedUpTo = input.selectionStart ?? raw.length;
      const caret = Math.min(
        cleaned.length,
        Math.max(0, typedUpTo - (raw.length - cleaned.length)),
      );
      input.value = cleaned;
      input.setSelectionRange(caret, caret);
    }
    onChange(cleaned);
  };
  const markerTitle = isCalculated ? SHARED_TEXTS.resultField : SHARED_TEXTS.setAsResultField;
  // The four markers look and read alike; a screen reader also hears which field each one sets.
  const markerName = `${label}: ${markerTitle}`;

  return (
    <div class="flex w-full flex-col gap-1.5">
      <label class="ml-1 text-xs font-semibold tracking-wide text-gray-500 uppercase dark:text-gray-400">
        {label}
      </label>
      <div class="relative">
        <input
          type="text"
          inputMode="decimal"
          placeholder="0"
          aria-label={label}
          value={value}
          readOnly={isCalculated}
          tabIndex={isCalculated ? -1 : tabIndex}
          onInput={handleInput}
          class={classNames(INPUT_BASE, isCalculated ? INPUT_RESULT : INPUT_NORMAL)}
        />
        <button
          type="button"
          tabIndex={-1}
          title={markerTitle}
          aria-label={markerName}
          onClick={() => onSetResult(field)}
          class={classNames(MARKER_BASE, isCalculated ? MARKER_RESULT : MARKER_NORMAL)}
        />
      </div>
    </div>
  );
}
