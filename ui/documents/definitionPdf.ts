// The PDF layout of a document description, as a declarative definition for the PDF builder.
// Pure: the same description always gives the same definition.
import * as C from './couleurs';
import { orientationDe, type DescriptionDocument, type PaireFiche, type SectionDocument } from './description';
import { formatCourt, geometrieA4, margesPdf } from './geometrie';
import { NOM_APPLICATION } from '../core/identity';
import { alignementDessine, type AlignementCelluleDoc } from './reglagesTableau';
import {
  TEXTE_SIGNATURE_IMPORTEE,
  TEXTE_SIGNATURE_MANUSCRITE,
  fonctionSignataire,
  ligneFaitA,
  lignesMentions,
  lignesOrganisme,
  nomSignataire,
  titreMajuscules,
  visuelsImprimes,
} from './textesDocument';

/** One block of the PDF content flow. */
export type BlocPdf = Record<string, unknown>;

interface NoeudTable {
  table: { body: unknown[][]; widths: unknown[] };
}

export interface DispositionTable {
  hLineWidth(i: number, noeud: NoeudTable): number;
  vLineWidth(i: number, noeud: NoeudTable): number;
  hLineColor(i: number, noeud: NoeudTable): string;
  vLineColor(i: number, noeud: NoeudTable): string;
  paddingLeft(): number;
  paddingRight(): number;
  paddingTop(): number;
  paddingBottom(): number;
}

export interface DefinitionPdf {
  info: { title: string; creator: string };
  pageSize: 'A4';
  pageOrientation: 'portrait' | 'landscape';
  pageMargins: [number, number, number, number];
  footer(pageCourante: number, nombrePages: number): BlocPdf;
  defaultStyle: { font: 'Roboto'; fontSize: number; color: string };
  styles: Record<string, BlocPdf>;
  content: BlocPdf[];
}

const MARGE_BAS = 42;
const POLICE_PIED = 7.5;

/** Date shown when the description carries none. */
const dateOuJour = (d: DescriptionDocument, aujourdhui: string): string => d.dateDocument || aujourdhui;

function dispositionBoite(epaisseur: number, couleur: string, padH: number, padV: number): DispositionTable {
  return {
    hLineWidth: () => epaisseur,
    vLineWidth: () => epaisseur,
    hLineColor: () => couleur,
    vLineColor: () => couleur,
    paddingLeft: () => padH,
    paddingRight: () => padH,
    paddingTop: () => padV,
    paddingBottom: () => padV,
  };
}

const libelleBloc = (texte: string): BlocPdf => ({
  text: texte.toLocaleUpperCase('fr-FR'),
  fontSize: 7.5,
  bold: true,
  color: C.LIBELLE,
  margin: [0, 0, 0, 2],
});

function blocPaire(p: PaireFiche): BlocPdf {
  const valeur: BlocPdf = p.pleineLargeur
    ? { text: p.valeur, fontSize: 9.2, color: C.TEXTE }
    : p.estMontant
      ? { text: p.valeur, fontSize: 9.5, bold: true, color: C.BLEU, alignment: 'right' }
      : { text: p.valeur, fontSize: 9.5, color: C.TEXTE, alignment: 'left' };
  const fond = !p.pleineLargeur && p.estMontant ? C.FOND_MONTANT : C.FOND_CLAIR;
  return {
    width: '*',
    table: { widths: ['*'], body: [[{ stack: [libelleBloc(p.libelle), valeur], fillColor: fond }]] },
    layout: dispositionBoite(0.65, C.TRAIT_BOITE, p.pleineLargeur ? 7 : 6, 5),
  };
}

/** Pairs in rows of 2 (portrait) or 3 (landscape); a full-width pair stands alone. */
export function blocsPaires(paires: readonly PaireFiche[], parRangee: number): BlocPdf[] {
  const blocs: BlocPdf[] = [];
  let rangee: PaireFiche[] = [];
  const emettre = () => {
    if (rangee.length === 0) return;
    const colonnes: BlocPdf[] = rangee.map(blocPaire);
    while (colonnes.length < parRangee) colonnes.push({ width: '*', text: '' });
    blocs.push({ columns: colonnes, columnGap: 8, margin: [0, 0, 0, 6] });
    rangee = [];
  };
  for (const p of paires) {
    if (p.pleineLargeur) {
      emettre();
      blocs.push({ ...blocPaire(p), margin: [0, 0, 0, 6] });
      continue;
    }
    rangee.push(p);
    if (rangee.length === parRangee) emettre();
  }
  emettre();
  return blocs;
}

/** Table font size from the number of columns. */
export function taillePoliceTableau(nombreColonnes: number, paysage: boolean): number {
  const n = Math.max(1, nombreColonnes);
  if (paysage) return n >= 8 ? 8 : 8.5;
  return n >= 6 ? 8.2 : 9;
}

/** Cell margin that places the text vertically inside its row. */
export function margeVerticale(a: AlignementCelluleDoc | undefined): [number, number, number, number] | undefined {
  const u = a?.pad === 'confort' ? 4 : a?.pad === 'compact' ? 1.5 : 2.5;
  if (a?.v === 'top') return [0, 0, 0, 2 * u];
  if (a?.v === 'bottom') return [0, 2 * u, 0, 0];
  if (a?.pad === 'confort') return [0, u, 0, u];
  return undefined;
}

function avecMarge(cellule: BlocPdf, a: AlignementCelluleDoc | undefined): BlocPdf {
  const marge = margeVerticale(a);
  return marge ? { ...cellule, margin: marge } : cellule;
}

function blocTableau(d: DescriptionDocument, paysage: boolean): BlocPdf {
  const n = d.entetes.length;
  const taille = taillePoliceTableau(n, paysage);
  const pad = margesPdf(d.densiteTableau, paysage ? 'landscape' : 'portrait');
  const dessine = (a: AlignementCelluleDoc | undefined, i: number) => alignementDessine(a, d.alignements?.[i], d.densiteTableau);

  const entete = d.entetes.map((t, i) => {
    const a = d.alignementsEntetes?.[i];
    return avecMarge({ text: t, bold: true, color: C.BLANC, fillColor: C.BLEU, fontSize: taille, alignment: dessine(a, i).h }, a);
  });
  const corps = d.lignes.map((ligne, r) =>
    d.entetes.map((_e, i) => {
      const a = d.alignementsCellules?.[r]?.[i];
      const cellule: BlocPdf = { text: ligne[i] ?? '', fontSize: taille, alignment: dessine(a, i).h };
      if (r % 2 === 1) cellule.fillColor = C.FOND_CLAIR;
      return avecMarge(cellule, a);
    }),
  );
  const body: BlocPdf[][] = [entete, ...corps];
  if (d.ligneTotaux && d.ligneTotaux.length > 0) {
    const totaux = d.ligneTotaux;
    body.push(
      d.entetes.map((_e, i) => ({
        text: totaux[i] ?? '',
        bold: true,
        fontSize: taille,
        fillColor: C.FOND_TOTAUX,
        alignment: dessine(undefined, i).h,
      })),
    );
  }
  const disposition: DispositionTable = {
    hLineWidth: (i, noeud) => (i === 0 || i === 1 || i === noeud.table.body.length ? 0.9 : 0.65),
    vLineWidth: (i, noeud) => (i === 0 || i === noeud.table.widths.length ? 0.9 : 0.65),
    hLineColor: (i, noeud) => (i === 0 || i === noeud.table.body.length ? C.TRAIT_FONCE : C.TRAIT_CLAIR),
    vLineColor: (i, noeud) => (i === 0 || i === noeud.table.widths.length ? C.TRAIT_FONCE : C.TRAIT_CLAIR),
    paddingLeft: () => pad.h,
    paddingRight: () => pad.h,
    paddingTop: () => pad.v,
    paddingBottom: () => pad.v,
  };
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: d.entetes.map(() => '*'), body },
    layout: disposition,
    margin: [0, 0, 0, 8],
  };
}

function blocSection(s: SectionDocument): BlocPdf {
  const bloc = contenuSection(s);
  return s.insecable ? { unbreakable: true, stack: [bloc] } : bloc;
}

function contenuSection(s: SectionDocument): BlocPdf {
  const contenu: BlocPdf[] = [{ text: s.titre, bold: true, fontSize: 10.5, color: C.BLEU, margin: [0, 0, 0, 4] }];
  for (const p of s.paragraphes ?? []) contenu.push({ text: p, fontSize: 9, lineHeight: 1.35, margin: [0, 0, 0, 4] });
  if (s.points && s.points.length > 0) {
    contenu.push({ ul: [...s.points], fontSize: 8.8, lineHeight: 1.3, margin: [8, 2, 0, 4] });
  }
  if (s.encadre === 'simple' || s.encadre === 'juridique') {
    const juridique = s.encadre === 'juridique';
    return {
      table: { widths: ['*'], body: [[{ stack: contenu, fillColor: juridique ? C.FOND_JURIDIQUE : C.FOND_CLAIR }]] },
      layout: dispositionBoite(0.75, juridique ? C.OR : C.TRAIT_BOITE, 8, 6),
      margin: [0, 3, 0, 7],
    };
  }
  return { stack: contenu, margin: [0, 3, 0, 7] };
}

function blocSignature(d: DescriptionDocument, date: string): BlocPdf {
  const { signature, cachet } = visuelsImprimes(d.structure);
  const pile: BlocPdf[] = [
    { text: ligneFaitA(d.structure, date), fontSize: 8.5, color: C.LIBELLE, margin: [0, 0, 0, 5] },
    { text: fonctionSignataire(d.structure), bold: true, fontSize: 10, margin: [0, 0, 0, 8] },
  ];
  if (signature || cachet) {
    const images: BlocPdf[] = [];
    if (signature) images.push({ width: '*', image: signature, fit: [105, 64], alignment: 'center' });
    if (cachet) images.push({ width: '*', image: cachet, fit: [72, 72], alignment: 'center' });
    pile.push({ columns: images, columnGap: 8, margin: [0, 2, 0, 6] });
    pile.push({ text: TEXTE_SIGNATURE_IMPORTEE, fontSize: 7, color: C.TRAIT_FONCE, italics: true, margin: [0, 0, 0, 4] });
  } else {
    pile.push({ text: TEXTE_SIGNATURE_MANUSCRITE, fontSize: 8, color: C.PIED, margin: [0, 18, 0, 32] });
  }
  const nom = nomSignataire(d.structure);
  if (nom) pile.push({ text: nom, bold: true, fontSize: 10, color: C.BLEU });
  return {
    unbreakable: true,
    columns: [
      { width: '*', text: '' },
      { width: 240, stack: pile, alignment: 'center', margin: [0, 18, 0, 0] },
    ],
  };
}

export function construireDefinitionPdf(d: DescriptionDocument, aujourdhui = ''): DefinitionPdf {
  const orientation = orientationDe(d);
  const paysage = orientation === 'landscape';
  const g = geometrieA4(orientation);
  const W = g.largeurUtilePt;
  const M = g.margePt;
  const date = dateOuJour(d, aujourdhui);
  const { logo } = visuelsImprimes(d.structure);
  const partBleue = Math.round(W * C.PART_BLEUE_BANDEAU);

  const content: BlocPdf[] = [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: partBleue, h: 5, color: C.BLEU },
        { type: 'rect', x: partBleue, y: 0, w: W - partBleue, h: 5, color: C.OR },
      ],
      margin: [0, 0, 0, 10],
    },
    {
      columns: [
        { width: '*', text: lignesOrganisme(d.structure).join('\n'), alignment: 'left', fontSize: 9.5, bold: true, color: C.BLEU },
        logo ? { width: 108, image: logo, fit: [96, 54], alignment: 'center' } : { width: 108, text: '' },
        { width: '*', text: lignesMentions(d, date).join('\n'), alignment: 'right', fontSize: 8.5, color: C.MENTIONS },
      ],
      columnGap: 10,
      margin: [0, 0, 0, 10],
    },
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0, x2: W, y2: 0, lineWidth: 1.5, lineColor: C.BLEU },
        { type: 'line', x1: 0, y1: 3, x2: W, y2: 3, lineWidth: 0.8, lineColor: C.OR },
      ],
      margin: [0, 0, 0, 14],
    },
    { text: titreMajuscules(d.titre), style: 'titre', alignment: 'center', margin: [0, 0, 0, d.sousTitre ? 4 : 12] },
  ];
  if (d.sousTitre) {
    content.push({ text: d.sousTitre, alignment: 'center', fontSize: 8.5, color: C.LIBELLE, margin: [0, 0, 0, 12] });
  }
  if (d.pairesFiche && d.pairesFiche.length > 0) content.push(...blocsPaires(d.pairesFiche, paysage ? 3 : 2));
  if (d.entetes.length > 0) content.push(blocTableau(d, paysage));
  for (const s of d.sections ?? []) content.push(blocSection(s));
  if (d.signable) content.push(blocSignature(d, date));

  const format = formatCourt(orientation);
  return {
    info: { title: d.titre, creator: NOM_APPLICATION },
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [M, M, M, MARGE_BAS],
    footer: (page, total) => ({
      columns: [
        { text: '', fontSize: POLICE_PIED, color: C.PIED },
        { text: `${format} · Page ${page} sur ${total}`, alignment: 'right', fontSize: POLICE_PIED, color: C.PIED },
      ],
      margin: [M, 8, M, 16],
    }),
    defaultStyle: { font: 'Roboto', fontSize: g.taillePolicePt, color: C.TEXTE },
    styles: { titre: { fontSize: 13.5, bold: true, color: C.TEXTE } },
    content,
  };
}
