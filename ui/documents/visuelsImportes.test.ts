import { describe, expect, it } from 'vitest';
import { dimensionsStockees, gardeTelQuel, lireEnTeteImage, messageImageTropGrande, optionsDecodageReduit } from './visuelsImportes';

const b64 = (s: string) => new Uint8Array(Buffer.from(s, 'base64'));

// 3 × 2 images as ImageMagick writes them, and the first bytes of a 5000 × 9000 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACAQMAAACnuvRZAAAABlBMVEX/AAD///9BHTQRAAAADElEQVQI12NgYGAAAAAEAAEnNCcKAAAAAElFTkSuQmCC';
const JPEG =
  '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBD/wAARCAACAAMDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAACf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/xAAVAQEBAAAAAAAAAAAAAAAAAAAGCf/EABQRAQAAAAAAAAAAAAAAAAAAAAD/2gAMAwEAAhEDEQA/AD3VTB3/2Q==';
const WEBP_AVEC_PERTE = 'UklGRjgAAABXRUJQVlA4ICwAAADQAQCdASoDAAIAAgA0JaACdLoB+AADsAD+8Oj3/yC5YXXI1/5sCua5+agAAA==';
const WEBP_SANS_PERTE = 'UklGRhwAAABXRUJQVlA4TA8AAAAvAkAAAAdQwIj+ByKi/wEA';
const WEBP_ETENDU =
  'UklGRloAAABXRUJQVlA4WAoAAAAQAAAAAgAAAQAAQUxQSAcAAAAAgICAgICAAFZQOCAsAAAA0AEAnQEqAwACAAIANCWgAnS6AfgAA7AA/vDo9/8guWF1yNf+bArmufmoAAA=';
const PNG_GEANT_DEBUT = 'iVBORw0KGgoAAAANSUhEUgAAE4gAACMoAQAAAADEnA7aAAAABGdBTQ==';

describe('reading what a picked file declares', () => {
  it.each([
    ['PNG', PNG, { format: 'png', largeur: 3, hauteur: 2 }],
    ['JPEG', JPEG, { format: 'jpeg', largeur: 3, hauteur: 2 }],
    ['lossy WebP', WEBP_AVEC_PERTE, { format: 'webp', largeur: 3, hauteur: 2 }],
    ['lossless WebP', WEBP_SANS_PERTE, { format: 'webp', largeur: 3, hauteur: 2 }],
    ['WebP with transparency', WEBP_ETENDU, { format: 'webp', largeur: 3, hauteur: 2 }],
    ['a huge PNG from its first bytes', PNG_GEANT_DEBUT, { format: 'png', largeur: 5000, hauteur: 9000 }],
  ])('%s', (_cas, donnees, attendu) => {
    expect(lireEnTeteImage(b64(donnees))).toEqual(attendu);
  });

  it.each([
    ['a text file', Buffer.from('Bonjour, ceci est un texte.').toString('base64')],
    ['a PNG cut in its header', PNG.slice(0, 24)],
    ['a JPEG cut before its frame', JPEG.slice(0, 120)],
    ['an SVG', Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>').toString('base64')],
    ['nothing', ''],
  ])('%s is not an image', (_cas, donnees) => {
    expect(lireEnTeteImage(b64(donnees))).toBeNull();
  });
});

describe('what is stored', () => {
  it('keeps a small PNG or JPEG as it is, redraws WebP, scales large images to 600 on the long side', () => {
    expect(gardeTelQuel({ format: 'png', largeur: 600, hauteur: 200 })).toBe(true);
    expect(gardeTelQuel({ format: 'jpeg', largeur: 601, hauteur: 200 })).toBe(false);
    expect(gardeTelQuel({ format: 'webp', largeur: 3, hauteur: 2 })).toBe(false);
    expect(dimensionsStockees(4000, 3000)).toEqual({ largeur: 600, hauteur: 450 });
    expect(dimensionsStockees(3, 2)).toEqual({ largeur: 3, hauteur: 2 });
    expect(dimensionsStockees(6000, 4)).toEqual({ largeur: 600, hauteur: 1 });
  });
});

describe('decoding a large image reduced', () => {
  it.each([
    ['a landscape phone photo', { format: 'jpeg', largeur: 8160, hauteur: 6120 }, { resizeWidth: 600, resizeQuality: 'high' }],
    ['a portrait one', { format: 'jpeg', largeur: 6120, hauteur: 8160 }, { resizeHeight: 600, resizeQuality: 'high' }],
    ['a thin strip', { format: 'png', largeur: 30000, hauteur: 4 }, { resizeWidth: 600, resizeQuality: 'high' }],
  ] as const)('%s gives only its longest side', (_cas, e, attendu) => {
    expect(optionsDecodageReduit(e)).toEqual(attendu);
  });

  it('says why an image too large is refused', () => {
    expect(messageImageTropGrande(20000, 15000)).toBe(
      'Image trop grande (20000 × 15000 pixels) : choisissez une image de 40 millions de pixels au plus.',
    );
  });
});
