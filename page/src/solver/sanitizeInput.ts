/**
 * Cleans the whole text of a field after an edit: commas become points, everything but
 * digits, points and minus signs goes, and a second point cuts the text before the last
 * point, so that a number never gains a second decimal part.
 */
export function sanitizeInput(text: string): string {
  const kept = text.replaceAll(',', '.').replace(/[^0-9.-]/g, '');
  const firstPoint = kept.indexOf('.');
  const lastPoint = kept.lastIndexOf('.');
  return firstPoint !== lastPoint ? kept.slice(0, lastPoint) : kept;
}
