// The PDF layout of a training title (certificate or diploma), in points, with the issuer's
// identity block, signatory and visuals. Pure: the same title always gives the same definition.
import * as C from './couleurs';
import type { BlocPdf, DefinitionPdf, DispositionTable } from './definitionPdf';
import { EMETTEUR, LIGNE_CONTACT_EMETTEUR } from './emetteur';
import { geometrieA4 } from './geometrie';
import { NOM_APPLICATION } from '../core/identity';
import {
  LIGNE_PIED_EMETTEUR,
  LIGNE_POUR_EMETTEUR,
  corpsOfficiel,
  intituleTitre,
  ligneFaitAEmetteur,
  lignesTableauTitre,
  orientationTitre,
  type TitreOfficiel,
} from './titreOfficiel';

const MARGES: [number, number, number, number] = [36, 32, 36, 40];
const LARGEUR_SIGNATURE = 270;
const GRIS_MENTION = '#334155';

/** Usable width: the page less the side margins, rounded (523 portrait, 770 landscape). */
export const largeurTitre = (t: Pick<TitreOfficiel, 'orientation'>): number =>
  Math.round(geometrieA4(orientationTitre(t)).largeurPt - MARGES[0] - MARGES[2]);

const dispositionTableau: DispositionTable = {
  hLineWidth: () => 0.75,
  vLineWidth: () => 0.75,
  hLineColor: () => C.TRAIT_CLAIR,
  vLineColor: () => C.TRAIT_CLAIR,
  paddingLeft: () => 8,
  paddingRight: () => 8,
  paddingTop: () => 6,
  paddingBottom: () => 6,
};

function entete(t: TitreOfficiel): BlocPdf {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: EMETTEUR.nom, bold: true, fontSize: 16, color: C.BLEU },
          { text: EMETTEUR.slogan, italics: true, fontSize: 8.5, color: C.LIBELLE },
          { text: LIGNE_CONTACT_EMETTEUR, fontSize: 8.5, color: GRIS_MENTION, margin: [0, 3, 0, 0] },
        ],
      },
      { width: 130, stack: [{ svg: EMETTEUR.logoSvg, fit: [120, 60], alignment: 'center' }] },
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf. : ${t.reference}`, bold: true, fontSize: 9 },
          { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: GRIS_MENTION },
          { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: GRIS_MENTION },
        ],
      },
    ],
    margin: [0, 0, 0, 12],
  };
}

function blocSignature(t: TitreOfficiel): BlocPdf {
  return {
    unbreakable: true,
    columns: [
      { width: '*', text: '' },
      {
        width: LARGEUR_SIGNATURE,
        alignment: 'center',
        stack: [
          { text: ligneFaitAEmetteur(t.dateDelivrance), fontSize: 9, color: C.LIBELLE, margin: [0, 0, 0, 4] },
          { text: LIGNE_POUR_EMETTEUR, bold: true, fontSize: 8.5, color: C.BLEU },
          { text: EMETTEUR.fonctionSignataire, bold: true, fontSize: 12, color: C.TEXTE, margin: [0, 2, 0, 8] },
          {
            columns: [
              { width: '*', text: '' },
              { width: 118, svg: EMETTEUR.signatureSvg, fit: [118, 76] },
              { width: 94, svg: EMETTEUR.cachetSvg, fit: [94, 94] },
              { width: '*', text: '' },
            ],
            columnGap: 10,
            margin: [0, 0, 0, 8],
          },
          {
            canvas: [{ type: 'line', x1: 20, y1: 0, x2: 250, y2: 0, lineWidth: 1.2, lineColor: C.OR }],
            margin: [0, 0, 0, 6],
          },
          { text: EMETTEUR.nomSignataire, bold: true, fontSize: 11.5, color: C.BLEU },
        ],
      },
    ],
  };
}

export function definitionCertificat(t: TitreOfficiel): DefinitionPdf {
  const orientation = orientationTitre(t);
  const W = largeurTitre(t);
  const partBleue = Math.round(W * C.PART_BLEUE_BANDEAU);
  const intitule = intituleTitre(t);
  const content: BlocPdf[] = [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: partBleue, h: 8, color: C.BLEU },
        { type: 'rect', x: partBleue, y: 0, w: W - partBleue, h: 8, color: C.OR },
      ],
      margin: [0, 0, 0, 14],
    },
    entete(t),
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0, x2: W, y2: 0, lineWidth: 1.8, lineColor: C.BLEU },
        { type: 'line', x1: 0, y1: 3, x2: W, y2: 3, lineWidth: 0.9, lineColor: C.OR },
      ],
      margin: [0, 0, 0, 20],
    },
    { text: intitule, alignment: 'center', bold: true, fontSize: 17, color: C.BLEU, margin: [0, 0, 0, 10] },
    { text: 'Décerné à', alignment: 'center', fontSize: 11, color: C.PIED, margin: [0, 0, 0, 4] },
    { text: t.apprenant, alignment: 'center', bold: true, fontSize: 20, color: C.TEXTE, margin: [0, 0, 0, 14] },
    { text: corpsOfficiel(t), alignment: 'center', fontSize: 11.5, lineHeight: 1.5, margin: [20, 0, 20, 18] },
    {
      table: {
        widths: ['*', '*'],
        body: lignesTableauTitre(t).map(([libelle, valeur]) => [{ text: libelle, bold: true, fillColor: C.FOND_CLAIR }, { text: valeur }]),
      },
      layout: dispositionTableau,
      margin: [20, 0, 20, 20],
    },
    blocSignature(t),
  ];
  return {
    info: { title: intitule, creator: NOM_APPLICATION },
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: MARGES,
    footer: (page, total) => ({
      columns: [
        { width: '*', text: LIGNE_PIED_EMETTEUR },
        { width: 'auto', text: `Réf. ${t.reference} · Page ${page} sur ${total}`, alignment: 'right' },
      ],
      fontSize: 7.5,
      color: C.PIED,
      margin: [36, 8, 36, 14],
    }),
    defaultStyle: { font: 'Roboto', fontSize: 10, color: C.TEXTE },
    styles: {},
    content,
  };
}
