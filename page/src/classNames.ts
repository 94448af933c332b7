/** Joins the class names that apply, skipping false, null and undefined entries. */
export function classNames(...names: Array<string | false | null | undefined>): string {
  return names.filter(Boolean).join(' ');
}
