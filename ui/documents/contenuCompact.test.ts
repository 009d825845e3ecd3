// Shortened page operators: each rewrite on small fixtures, then real documents rendered with
// and without it and compared pixel by pixel.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { moduleParId, type DescripteurModule } from '../core/catalogue';
import { structureParDefaut } from '../core/structure';
import { composerDocument } from './composer';
import { compacterContenu } from './contenuCompact';
import { construireDefinitionPdf, type DefinitionPdf } from './definitionPdf';
import { definitionCertificat } from './definitionCertificat';
import { definirSourcePolices, pdfDeDefinition } from './generateurPdf';

const lignes = (...l: string[]): string => `${l.join('\n')}\n`;
const compacte = (...l: string[]): string[] =>
  compacterContenu(lignes(...l))
    .trimEnd()
    .split('\n');

describe('shortened page operators', () => {
  it.each([
    [
      'a state already in force is not restated, inside or after q … Q',
      ['0.9 w', 'q', '0.9 w', '0.65 w', 'Q', '0.9 w', '0.65 w'],
      ['0.9 w', 'q', '0.65 w', 'Q', '0.65 w'],
    ],
    [
      'a colour space restated resets its colour; the same space and colour are dropped',
      [
        '/DeviceRGB cs',
        '0.1 0.2 0.3 scn',
        '0 0 5 5 re',
        'f',
        '/DeviceRGB cs',
        '0.1 0.2 0.3 scn',
        '5 5 5 5 re',
        'f',
        '/DeviceGray cs',
        '0.5 scn',
      ],
      ['/DeviceRGB cs', '0.1 0.2 0.3 scn', '0 0 5 5 re', 'f', '5 5 5 5 re', 'f', '/DeviceGray cs', '0.5 scn'],
    ],
    [
      'fill and stroke colours are told apart',
      ['/DeviceRGB cs', '1 0 0 scn', '/DeviceRGB CS', '1 0 0 SCN', '/DeviceRGB cs', '1 0 0 scn'],
      ['/DeviceRGB cs', '1 0 0 scn', '/DeviceRGB CS', '1 0 0 SCN'],
    ],
    [
      'a fill with no path paints nothing',
      ['/DeviceRGB cs', '1 1 1 scn', 'f', '0 0 1 1 re', 'f', 'f'],
      ['/DeviceRGB cs', '1 1 1 scn', '0 0 1 1 re', 'f'],
    ],
    ['an operator it does not know: what follows is kept', ['0.9 w', '/Im1 Do', '0.9 w', 'f'], ['0.9 w', '/Im1 Do', '0.9 w', 'f']],
    [
      'coordinates to 1/1,000 pt, colours to 1/10,000, glyph spacing as it is',
      [
        '86.868333 29.0004 -0.0001 38.375 re',
        '0.9725490196078431 0.9803921568627451 0.9882352941176471 scn',
        '[<0007> 9.277344 <0008> 0] TJ',
      ],
      ['86.868 29 0 38.375 re', '0.9725 0.9804 0.9882 scn', '[<0007> 9.277344 <0008> 0] TJ'],
    ],
  ])('%s', (_cas, entree, attendu) => {
    expect(compacte(...entree)).toEqual(attendu);
  });

  it('joins text objects under the same transformation, places words relatively, and restates the colour set between them', () => {
    const mot = (x: string, y: string, glyphes: string) => [
      'q',
      '1 0 0 -1 0 595.28 cm',
      'BT',
      `1 0 0 1 ${x} ${y} Tm`,
      '/F1 8 Tf',
      `[<${glyphes}> 0] TJ`,
      'ET',
      'Q',
    ];
    const sortie = compacte(
      '/Gs2 gs',
      '/DeviceRGB cs',
      '0 0 0 scn',
      'f',
      ...mot('41.825964', '554.158125', '0015'),
      '/Gs2 gs',
      '/DeviceRGB cs',
      '0 0 0 scn',
      'f',
      ...mot('52.54862', '554.158125', '0007'),
      '/DeviceRGB cs',
      '1 1 1 scn',
      'f',
      ...mot('41.825964', '544.783125', '0022'),
      // Something else under another transformation stays apart.
      'q',
      '1 0 0 1 0 0 cm',
      'BT',
      '1 0 0 1 10 10 Tm',
      '/F2 9 Tf',
      '[<0001> 0] TJ',
      'ET',
      'Q',
      '0 0 1 1 re',
      'f',
    );
    expect(sortie).toEqual([
      '/Gs2 gs',
      '/DeviceRGB cs',
      '0 0 0 scn',
      'q',
      '1 0 0 -1 0 595.28 cm',
      'BT',
      '1 0 0 1 41.826 554.158 Tm',
      '/F1 8 Tf',
      '[<0015> 0] TJ',
      '10.723 0 Td',
      '[<0007> 0] TJ',
      '1 1 1 scn',
      '-10.723 -9.375 Td',
      '[<0022> 0] TJ',
      'ET',
      'Q',
      // The white set between the joined objects was in force after them: it is set again.
      '1 1 1 scn',
      'q',
      '1 0 0 1 0 0 cm',
      'BT',
      '1 0 0 1 10 10 Tm',
      '/F2 9 Tf',
      '[<0001> 0] TJ',
      'ET',
      'Q',
      '0 0 1 1 re',
      'f',
    ]);
  });

  it('strokes end-to-end segments on one line as one, and only those', () => {
    const trait = (a: string, b: string) => [`${a} m`, `${b} l`, 'S'];
    expect(
      compacte(...trait('28 28.45', '115.44 28.45'), ...trait('115.44 28.45', '202.64 28.45'), ...trait('202.64 28.45', '289.83 28.45')),
    ).toEqual(['28 28.45 m', '289.83 28.45 l', 'S']);
    expect(compacte(...trait('10 0', '10 5'), ...trait('10 5', '10 9'))).toEqual(['10 0 m', '10 9 l', 'S']);
    const apart: [string, string[]][] = [
      ['a gap', [...trait('0 1', '5 1'), ...trait('6 1', '9 1')]],
      ['a turn', [...trait('0 1', '5 1'), ...trait('5 1', '5 9')]],
      ['going back', [...trait('0 1', '5 1'), ...trait('5 1', '2 1')]],
      ['a colour between', [...trait('0 1', '5 1'), '1 0 0 SCN', ...trait('5 1', '9 1')]],
      ['a dash', ['[2] 0 d', ...trait('0 1', '5 1'), ...trait('5 1', '9 1')]],
      ['round caps', ['1 J', ...trait('0 1', '5 1'), ...trait('5 1', '9 1')]],
    ];
    for (const [cas, entree] of apart) expect(compacte(...entree), cas).toEqual(entree);
  });
});

function popplerPresent(): boolean {
  try {
    execFileSync('pdftoppm', ['-v'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
const POPPLER = popplerPresent();
const DOSSIER_POLICES = join(process.cwd(), 'node_modules', 'pdfmake', 'fonts', 'Roboto');
const dossier = mkdtempSync(join(tmpdir(), 'mavelo-compact-'));
const mod = (id: string) => moduleParId(id) as DescripteurModule;

/** The pages of a PDF as raw RGB images (PPM), one buffer a page. */
function pages(nom: string, base64: string): Buffer[] {
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  execFileSync('pdftoppm', ['-r', '60', chemin, join(dossier, nom)]);
  const nombre = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }))?.[1]);
  const chiffres = String(nombre).length;
  return Array.from({ length: nombre }, (_v, i) => readFileSync(join(dossier, `${nom}-${String(i + 1).padStart(chiffres, '0')}.ppm`)));
}

/** Pixels whose colour differs by more than a quarter of the scale on some channel. */
function pixelsDifferents(a: Buffer, b: Buffer): number {
  expect(b.length).toBe(a.length);
  let n = 0;
  for (let i = 0; i + 2 < a.length; i += 3) {
    if (Math.abs(a[i] - b[i]) > 64 || Math.abs(a[i + 1] - b[i + 1]) > 64 || Math.abs(a[i + 2] - b[i + 2]) > 64) n++;
  }
  return n;
}

beforeAll(() => {
  definirSourcePolices(async (nom) => new Uint8Array(readFileSync(join(DOSSIER_POLICES, nom))));
});

describe.skipIf(!POPPLER)('real documents drawn with shortened operators', { timeout: 60_000 }, () => {
  const m1 = mod('module1');
  const structure = structureParDefaut();
  const liste = (n: number) =>
    composerDocument({
      module: m1,
      fiches: Array.from({ length: n }, (_v, i) => ({ ...m1.exemples[i % m1.exemples.length], id: `f-${i}`, num_registre: `ACT-${i}` })),
      titre: `État — ${m1.nom}`,
      orientation: 'landscape',
      genre: 'liste',
      structure,
    });
  const cas: [string, () => DefinitionPdf][] = [
    ['a 40-row landscape list', () => construireDefinitionPdf(liste(40), '01/01/2026')],
    [
      'a portrait record sheet',
      () =>
        construireDefinitionPdf(
          composerDocument({
            module: m1,
            fiches: [m1.exemples[0]],
            titre: m1.objetCentral,
            orientation: 'portrait',
            genre: 'fiche',
            structure,
          }),
          '01/01/2026',
        ),
    ],
    [
      'a landscape certificate',
      () =>
        definitionCertificat({
          typeTitre: 'certificat',
          apprenant: 'Hélène Ngoma',
          moduleNom: m1.nom,
          note: 16,
          dateReussite: '20/11/2026',
          dateDelivrance: '21/11/2026',
          reference: 'CERT-1',
          orientation: 'landscape',
        }),
    ],
  ];
  it.each(cas)('%s looks the same, in fewer bytes', async (nom, definition) => {
    const brut = await pdfDeDefinition(definition(), false);
    const compact = await pdfDeDefinition(definition());
    expect(compact.base64.length).toBeLessThan(brut.base64.length);
    const avant = pages(`${nom}-brut`, brut.base64);
    const apres = pages(`${nom}-compact`, compact.base64);
    expect(apres.length).toBe(avant.length);
    // Positions kept to 1/100 pt only move the edge of a glyph by a shade here and there.
    for (let p = 0; p < avant.length; p++) expect(pixelsDifferents(avant[p], apres[p]), `page ${p + 1}`).toBeLessThan(20);
  });
});
