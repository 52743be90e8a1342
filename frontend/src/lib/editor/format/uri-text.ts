/** Attribute values of the note's own elements are URI-encoded so any text survives as one token. */
export function encodeAttrText(value: string): string {
  return encodeURIComponent(value);
}

/** Decodes an encoded attribute, keeping the raw value when it is not valid encoding. */
export function decodeAttrText(value: string | null | undefined): string {
  if (value == null) return '';
  try {
    return decodeURIComponent(value);
  } catch {
    return value;
  }
}
