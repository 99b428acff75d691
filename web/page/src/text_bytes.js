// A text's bytes and the editor's characters, both ways, in the encoding the user picked, and
// the line end the text came with.
import { decodeCp437, encodeCp437 } from './cp437.js';

// The line end of a text: its first one (a CR with an LF behind it is one line end); CR LF for
// a text without any, as the tools write their lines.
export function lineEndOf(bytes) {
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 13) return bytes[i + 1] === 10 ? '\r\n' : '\r';
    if (bytes[i] === 10) return '\n';
  }
  return '\r\n';
}

// The characters of bytes, or null when they are not UTF-8 and UTF-8 was asked for.
export function charactersOf(bytes, encoding) {
  if (encoding !== 'utf8') return decodeCp437(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
}

// { bytes, unmapped }: the bytes of text, unmapped the characters code page 437 lacks.
export function bytesOf(text, encoding) {
  if (encoding === 'utf8') return { bytes: new TextEncoder().encode(text), unmapped: 0 };
  return encodeCp437(text);
}
