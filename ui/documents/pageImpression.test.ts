import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../core/structure';
import type { DescriptionDocument } from './description';
import { construireDefinitionPdf, type BlocPdf } from './definitionPdf';
import { construireHtmlImpression } from './pageImpression';
import type { AlignementCelluleDoc } from './reglagesTableau';

const MECHANT = '<img src=x onerror="alert(1)"> & "cité"';

const doc = (autres: Partial<DescriptionDocument> = {}): DescriptionDocument => ({
  titre: MECHANT,
  reference: MECHANT,
  dateDocument: '01/02/2026',
  structure: {
    ...structureParDefaut(),
    nomOrganisme: MECHANT,
    mentionsDroite: 'A < B\nC & D',
    villeSignature: MECHANT,
    signataireNom: MECHANT,
  },
  typeDocument: 'liste',
  pairesFiche: [{ libelle: MECHANT, valeur: MECHANT, estMontant: true, pleineLargeur: true }],
  entetes: [MECHANT, 'B'],
  lignes: [
    [MECHANT, '2'],
    ['3', '4'],
  ],
  ligneTotaux: [MECHANT, '9'],
  sections: [{ titre: MECHANT, encadre: 'juridique', paragraphes: [MECHANT], points: [MECHANT] }],
  signable: true,
  ...autres,
});

describe('print page', () => {
  it('escapes every text taken from the description', () => {
    const html = construireHtmlImpression(doc());
    expect(html).not.toContain('<img src=x');
    expect(html).not.toContain('"cité"');
    const echappe = '&lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; &quot;cité&quot;';
    expect(html.split(echappe).length - 1).toBeGreaterThanOrEqual(12);
    expect(html).toContain(`<title>${echappe}</title>`);
    expect(html).toContain('A &lt; B<br>C &amp; D');
  });

  it('sets the page rule, table density, classes and closing line per orientation', () => {
    const p = construireHtmlImpression(
      doc({
        titre: 'x',
        densiteTableau: 'compact',
        alignementsCellules: [
          [{ h: 'right', v: 'top' }, {}],
          [{}, {}],
        ],
      }),
    );
    expect(p).toMatch(/^<!doctype html>\n<html lang="fr">/);
    expect(p).toContain('@page{size:A4 portrait;margin:12mm}');
    expect(p).toContain('<td style="text-align:right;vertical-align:top;padding:6px 9px">');
    expect(p).toContain('class="fbox full amt"');
    expect(p).toContain('<tr class="tot">');
    expect(p).toContain('class="sec-box juridique"');
    expect(p).toContain('A4 Portrait · Page 1 sur 1');
    const l = construireHtmlImpression(doc({ orientation: 'landscape', signable: false }));
    expect(l).toContain('@page{size:A4 landscape;margin:10mm}');
    expect(l).toContain('A4 Paysage · Page 1 sur 1');
    expect(l).not.toContain('class="sign"');
  });
});

describe('cell alignments taken from a description', () => {
  const INJECTION = 'left;background:url(https://x.invalid/)';
  // Stored settings are cleaned on reading, but a description may come from anywhere:
  // every member is checked before it reaches a style attribute or the PDF.
  it.each<[string, AlignementCelluleDoc, unknown, string, string]>([
    [
      'an invalid horizontal alignment takes the column one',
      { h: INJECTION as 'left' },
      'right',
      'text-align:right;vertical-align:middle;padding:10px 12px',
      'right',
    ],
    [
      'an invalid column alignment falls back on left',
      { h: 'middle' as 'left' },
      INJECTION,
      'text-align:left;vertical-align:middle;padding:10px 12px',
      'left',
    ],
    [
      'an invalid vertical alignment is "middle"',
      { h: 'center', v: 'x;color:red' as 'top' },
      'left',
      'text-align:center;vertical-align:middle;padding:10px 12px',
      'center',
    ],
    [
      'an invalid padding takes the table density',
      { pad: 'large' as 'compact', v: 'bottom' },
      'left',
      'text-align:left;vertical-align:bottom;padding:10px 12px',
      'left',
    ],
    [
      'valid members are kept',
      { h: 'right', v: 'top', pad: 'confort' },
      'left',
      'text-align:right;vertical-align:top;padding:14px 16px',
      'right',
    ],
  ])('%s', (_cas, cellule, colonne, style, alignementPdf) => {
    const d = doc({
      entetes: ['A'],
      lignes: [['1']],
      ligneTotaux: [],
      alignements: [colonne as 'left'],
      alignementsEntetes: [cellule],
      alignementsCellules: [[cellule]],
    });
    const html = construireHtmlImpression(d);
    expect(html).not.toContain('x.invalid');
    expect(html).toContain(`<th style="${style}">`);
    expect(html).toContain(`<td style="${style}">`);
    const tableau = construireDefinitionPdf(d).content.find((b) => (b.table as { headerRows?: number } | undefined)?.headerRows === 1);
    const [entete, ligne] = (tableau?.table as { body: BlocPdf[][] }).body;
    expect([entete[0].alignment, ligne[0].alignment]).toEqual([alignementPdf, alignementPdf]);
  });
});
