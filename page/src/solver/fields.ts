/** The four fields of the proportion A : B = C : D, always taken in this order. */
export const FIELD_KEYS = ['a', 'b', 'c', 'd'] as const;

export type FieldKey = (typeof FIELD_KEYS)[number];

/** The text of each field, as typed (after cleaning) or as written by the solver. */
export type FieldValues = Record<FieldKey, string>;

export const EMPTY_FIELD_VALUES: FieldValues = { a: '', b: '', c: '', d: '' };
