import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../core/structure';
import { pagesApercu, sceneUtile, texteZoom, zoomLargeur, zoomManuel, zoomPage } from './apercu';
import type { DescriptionDocument, Orientation } from './description';

const liste = (n: number, orientation: Orientation, autres: Partial<DescriptionDocument> = {}): DescriptionDocument => ({
  titre: 't',
  dateDocument: '',
  structure: structureParDefaut(),
  orientation,
  typeDocument: 'liste',
  entetes: ['a'],
  lignes: Array.from({ length: n }, (_v, i) => [String(i)]),
  signable: true,
  ...autres,
});

describe('preview paging', () => {
  it.each([
    [30, 'portrait', [18, 12]],
    [30, 'landscape', [12, 12, 6]],
    [18, 'portrait', [18]],
    [0, 'landscape', [0]],
  ] as const)('cuts %i rows in %s into pages of %j', (n, o, tailles) => {
    const pages = pagesApercu(liste(n, o));
    expect(pages.map((p) => p.lignes.length)).toEqual(tailles);
    expect(pages.map((p) => p.derniere)).toEqual(tailles.map((_t, i) => i === tailles.length - 1));
  });

  it('keeps a document with pairs on one page', () => {
    const d = liste(40, 'portrait', { pairesFiche: [{ libelle: 'a', valeur: 'b', estMontant: false, pleineLargeur: false }] });
    expect(pagesApercu(d)).toHaveLength(1);
  });
});

describe('preview zoom', () => {
  it('fits width and page within the limits', () => {
    expect(zoomLargeur(sceneUtile(1400, 900), 794)).toBe(1);
    expect(zoomLargeur(sceneUtile(380, 700), 794)).toBe(0.4534);
    expect(zoomLargeur(sceneUtile(100, 100), 1123)).toBe(0.2137);
    expect(zoomPage(sceneUtile(1400, 900), 794, 1123)).toBe(0.7836);
  });

  it('steps by 12 % and stops at 20 % and 200 %', () => {
    expect(texteZoom(zoomManuel(1, 1))).toBe('112 %');
    let z = 1;
    for (let i = 0; i < 20; i++) z = zoomManuel(z, -1);
    expect(texteZoom(z)).toBe('20 %');
    for (let i = 0; i < 30; i++) z = zoomManuel(z, 1);
    expect(z).toBe(2);
  });
});
