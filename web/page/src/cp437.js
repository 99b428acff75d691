// Texts as the game's code page 437 bytes: each byte is one character of the editor and back,
// so that a text opened and saved unchanged keeps every byte. Bytes below 128 are the same code
// points (control characters included); bytes 128 to 255 are the code page's characters.

const upperHalf =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

const byteOf = new Map();
for (let i = 0; i < 128; ++i) byteOf.set(upperHalf.charCodeAt(i), 128 + i);

// The characters of bytes.
export function decodeCp437(bytes) {
  let text = '';
  const chunk = [];
  for (let i = 0; i < bytes.length; ++i) {
    const b = bytes[i];
    chunk.push(b < 128 ? b : upperHalf.charCodeAt(b - 128));
    if (chunk.length === 8192) {
      text += String.fromCharCode(...chunk);
      chunk.length = 0;
    }
  }
  return text + String.fromCharCode(...chunk);
}

// The bytes of text; a character the code page lacks is "?" and counted in unmapped.
export function encodeCp437(text) {
  const bytes = new Uint8Array(text.length);
  let unmapped = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c < 128) {
      bytes[i] = c;
    } else {
      const b = byteOf.get(c);
      if (b === undefined) {
        bytes[i] = 0x3f;
        ++unmapped;
      } else {
        bytes[i] = b;
      }
    }
  }
  return { bytes, unmapped };
}

// The characters of a short string's bytes for the cards: code page 437, with the control
// bytes shown as the code page's pictures of them.
const lowPictures = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
export function showCp437(bytes) {
  let text = '';
  for (const b of bytes) {
    if (b < 32) text += lowPictures[b];
    else if (b === 127) text += '⌂';
    else if (b < 128) text += String.fromCharCode(b);
    else text += upperHalf[b - 128];
  }
  return text;
}
