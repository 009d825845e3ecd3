import { describe, expect, it } from 'vitest';
import { structureParDefaut, type Structure } from '../core/structure';
import { blocsPaires, construireDefinitionPdf, margeVerticale, taillePoliceTableau, type BlocPdf } from './definitionPdf';
import type { DescriptionDocument, PaireFiche } from './description';

const base = (autres: Partial<DescriptionDocument> = {}): DescriptionDocument => ({
  titre: 'Fiche Acte',
  dateDocument: '02/03/2026',
  structure: structureParDefaut(),
  typeDocument: 'fiche',
  entetes: [],
  lignes: [],
  signable: true,
  ...autres,
});

const paire = (libelle: string, pleineLargeur = false): PaireFiche => ({ libelle, valeur: 'v', estMontant: false, pleineLargeur });
const textes = (b: unknown): string[] =>
  JSON.stringify(b)
    .match(/"text":"[^"]*"/g)
    ?.map((t) => t.slice(8, -1)) ?? [];
const tableauDe = (def: ReturnType<typeof construireDefinitionPdf>) =>
  def.content.find((b) => (b.table as { headerRows?: number } | undefined)?.headerRows === 1) as BlocPdf & {
    table: { body: BlocPdf[][]; widths: string[] };
    layout: { hLineWidth(i: number, n: unknown): number; vLineColor(i: number, n: unknown): string };
  };

describe('PDF definition', () => {
  it('sets page, margins, default style and stripe per orientation', () => {
    const p = construireDefinitionPdf(base());
    expect([p.pageSize, p.pageOrientation, p.pageMargins, p.defaultStyle.fontSize]).toEqual(['A4', 'portrait', [28, 28, 28, 42], 9]);
    expect((p.content[0].canvas as { w: number }[]).map((r) => r.w)).toEqual([399, 140]);
    const l = construireDefinitionPdf(base({ orientation: 'landscape' }));
    expect([l.pageOrientation, l.defaultStyle.fontSize]).toEqual(['landscape', 8.5]);
    expect((l.content[0].canvas as { w: number }[]).map((r) => r.w)).toEqual([582, 204]);
    expect(textes(l.footer(2, 3))).toEqual(['', 'A4 Paysage · Page 2 sur 3']);
  });

  it('prints the title in upper case with its subtitle spacing', () => {
    const sans = construireDefinitionPdf(base({ titre: 'État — Dépenses' }));
    expect(sans.content[3]).toMatchObject({ text: 'ÉTAT — DÉPENSES', margin: [0, 0, 0, 12] });
    const avec = construireDefinitionPdf(base({ sousTitre: 'sous' }));
    expect(avec.content[3].margin).toEqual([0, 0, 0, 4]);
  });

  it.each([
    [9, true, 8],
    [8, true, 8],
    [7, true, 8.5],
    [6, false, 8.2],
    [5, false, 9],
    [0, false, 9],
  ])('uses a table font for %i columns (landscape %s) of %s', (n, paysage, taille) => {
    expect(taillePoliceTableau(n, paysage)).toBe(taille);
  });

  it('puts pairs in rows of 2-2-1 in portrait, completing short rows', () => {
    const blocs = blocsPaires(
      ['a', 'b', 'c', 'd', 'e'].map((l) => paire(l)),
      2,
    );
    expect(blocs.map((b) => (b.columns as BlocPdf[]).length)).toEqual([2, 2, 2]);
    expect((blocs[2].columns as BlocPdf[])[1]).toEqual({ width: '*', text: '' });
  });

  it('emits a full-width pair alone between ordinary rows', () => {
    const blocs = blocsPaires([paire('a'), paire('b', true), paire('c')], 2);
    expect(blocs).toHaveLength(3);
    expect(textes(blocs[0])).toEqual(['A', 'v', '']);
    expect(blocs[1].columns).toBeUndefined();
    expect(textes(blocs[1])).toEqual(['B', 'v']);
    expect(textes(blocs[2])).toEqual(['C', 'v', '']);
    expect(blocsPaires([paire('a'), paire('b'), paire('c')], 3)).toHaveLength(1);
  });

  it('builds the table: repeated header, fills, totals, line widths and paddings', () => {
    const d = base({
      orientation: 'landscape',
      entetes: ['A', 'B'],
      lignes: [
        ['1', '2'],
        ['3', '4'],
        ['5', '6'],
      ],
      ligneTotaux: ['TOTAL (3)', '9'],
      alignements: ['left', 'right'],
      alignementsEntetes: [{ h: 'center' }, {}],
      alignementsCellules: [
        [{ v: 'top', pad: 'confort' }, {}],
        [{}, { h: 'center' }],
        [{}, {}],
      ],
      densiteTableau: 'compact',
    });
    const t = tableauDe(construireDefinitionPdf(d));
    expect(t.table).toMatchObject({ headerRows: 1, dontBreakRows: true, widths: ['*', '*'] });
    const [entete, l1, l2, , tot] = t.table.body;
    expect(entete[0]).toMatchObject({ bold: true, color: '#FFFFFF', fillColor: '#1D3F91', alignment: 'center' });
    expect(entete[1].alignment).toBe('right');
    expect(l1[0]).toMatchObject({ fontSize: 8.5, margin: [0, 0, 0, 8] });
    expect(l1[0].fillColor).toBeUndefined();
    expect(l2[1]).toMatchObject({ fillColor: '#F8FAFC', alignment: 'center' });
    expect(tot[1]).toMatchObject({ bold: true, fillColor: '#E4E7EC', alignment: 'right' });
    const noeud = { table: t.table };
    expect([0, 1, 2, 5].map((i) => t.layout.hLineWidth(i, noeud))).toEqual([0.9, 0.9, 0.65, 0.9]);
    expect([0, 1, 2].map((i) => t.layout.vLineColor(i, noeud))).toEqual(['#64748B', '#94A3B8', '#64748B']);
    const layout = t.layout as unknown as Record<string, () => number>;
    expect([layout.paddingLeft(), layout.paddingTop()]).toEqual([3.5, 3]);
  });

  it.each([
    [{ v: 'bottom', pad: 'compact' }, [0, 3, 0, 0]],
    [{ v: 'middle', pad: 'confort' }, [0, 4, 0, 4]],
    [{ v: 'middle', pad: 'normal' }, undefined],
  ] as const)('places a cell %j vertically with margin %j', (a, marge) => {
    expect(margeVerticale(a)).toEqual(marge);
  });

  it('prints the signature block with defaults, or the imported visuals', () => {
    const vide: Structure = { ...structureParDefaut(), villeSignature: '', signataireFonction: '', apposerSignature: true };
    const sig = construireDefinitionPdf(base({ structure: vide })).content.at(-1) as BlocPdf;
    expect(sig.unbreakable).toBe(true);
    expect(textes(sig)).toEqual(['', 'Fait à ________, le 02/03/2026', 'Le Responsable', 'Signature et cachet']);
    const png = 'data:image/png;base64,iVBORw0KGgo=';
    const avec: Structure = {
      ...structureParDefaut(),
      apposerCachet: true,
      cachetDataUrl: png,
      signataireNom: 'A. Nkaya',
      signataireTitre: 'M.',
    };
    const t = textes(construireDefinitionPdf(base({ structure: avec })).content.at(-1));
    expect(t).toContain('Signature importée');
    expect(t.at(-1)).toBe('M. A. Nkaya');
    expect(JSON.stringify(construireDefinitionPdf(base({ signable: false })).content)).not.toContain('Fait à');
  });

  it('leaves out a visual that is not an embedded image', () => {
    const s: Structure = { ...structureParDefaut(), afficherLogo: true, logoDataUrl: 'https://exemple.invalid/logo.png' };
    expect(JSON.stringify(construireDefinitionPdf(base({ structure: s })).content)).not.toContain('"image"');
  });
});
