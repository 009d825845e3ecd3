// The stand-alone print page of a document: a complete HTML document the host prints.
import * as C from './couleurs';
import { orientationDe, type DescriptionDocument } from './description';
import { echapperAvecSauts, echapperHtml } from './echappement';
import { formatCourt, geometrieA4 } from './geometrie';
import { MARGES_DENSITE, alignementDessine, type AlignementCelluleDoc } from './reglagesTableau';
import {
  TEXTE_SIGNATURE_IMPORTEE,
  TEXTE_SIGNATURE_MANUSCRITE,
  fonctionSignataire,
  ligneFaitA,
  nomSignataire,
  visuelsImprimes,
} from './textesDocument';

const bleuPct = Math.round(C.PART_BLEUE_BANDEAU * 100);

function styles(paysage: boolean, margeMm: number): string {
  return `@page{size:A4 ${paysage ? 'landscape' : 'portrait'};margin:${margeMm}mm}
*{box-sizing:border-box}
html,body{margin:0;padding:0;background:#fff}
body{font-family:Inter,Arial,sans-serif;color:${C.TEXTE};-webkit-print-color-adjust:exact;print-color-adjust:exact}
.bandeau{display:flex;height:5px;margin-bottom:10px}.bandeau .b{width:${bleuPct}%;background:${C.BLEU}}.bandeau .o{flex:1;background:${C.OR}}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:start;border-bottom:2px solid ${C.BLEU};padding-bottom:8px;margin-bottom:12px}
.org{font-weight:800;color:${C.BLEU};font-size:15px}
.logo img{max-height:54px;max-width:110px;display:block}
.mentions{text-align:right;font-size:11.5px;color:${C.MENTIONS}}
h1{text-align:center;text-transform:uppercase;font-size:16px;color:${C.BLEU};margin:6px 0 12px}
.fgrid-doc{display:grid;grid-template-columns:repeat(${paysage ? 3 : 2},1fr);gap:8px 10px;margin-bottom:12px}
.fbox{border:.75pt solid ${C.TRAIT_BOITE};border-radius:5px;padding:6px 9px;background:${C.FOND_CLAIR};break-inside:avoid;page-break-inside:avoid}
.fbox.full{grid-column:1/-1}.fbox.amt{background:${C.FOND_MONTANT}}
.flbl{font-size:9.5px;font-weight:bold;color:${C.LIBELLE};text-transform:uppercase}
.fval{font-size:12px;font-weight:600;white-space:pre-wrap}.fbox.amt .fval{font-weight:800;color:${C.BLEU};text-align:right}
table{width:100%;border-collapse:collapse;border:1pt solid ${C.TRAIT_FONCE};font-size:${paysage ? 11 : 12}px;margin-bottom:10px}
thead{display:table-header-group}tr{break-inside:avoid;page-break-inside:avoid}
th{color:#fff;background:${C.BLEU};border:.75pt solid #93A8D8;font-weight:bold}
td{border:.75pt solid ${C.TRAIT_CLAIR}}
tbody tr:nth-child(even):not(.tot) td{background:${C.FOND_CLAIR}}
tr.tot td{background:${C.FOND_TOTAUX};font-weight:bold}
.sec-box{break-inside:avoid;page-break-inside:avoid;margin:4px 0 10px}
.sec-box.simple{border:.75pt solid ${C.TRAIT_BOITE};border-radius:6px;background:${C.FOND_CLAIR};padding:8px 10px}
.sec-box.juridique{border:.75pt solid ${C.OR};background:${C.FOND_JURIDIQUE};padding:8px 10px}
.sec-box h2{font-size:12.5px;color:${C.BLEU};margin:0 0 4px}
.sec-box p,.sec-box li{font-size:11.5px;line-height:1.45;margin:0 0 4px}
.sign{width:270px;margin:20px 0 0 auto;font-size:12px;text-align:center;break-inside:avoid;page-break-inside:avoid}
.sign .fonction{font-weight:bold}
.sign .visuels{display:flex;justify-content:center;gap:12px;align-items:center;margin-top:6px}
.sign .visuels img.sig{max-height:66px;max-width:130px}.sign .visuels img.cachet{max-height:76px;max-width:76px}
.sign .importee{font-size:10px;font-style:italic;color:${C.TRAIT_FONCE}}
.sign .manuscrite{font-size:11px;color:${C.TRAIT_FONCE};margin:26px 0 34px}
.sign .nom{font-weight:800;color:${C.BLEU}}
.ftr{display:flex;justify-content:space-between;margin-top:18px;border-top:1px solid ${C.TRAIT_BOITE};padding-top:4px;font-size:10.5px;color:${C.PIED}}`;
}

function styleCellule(cellule: AlignementCelluleDoc | undefined, hColonne: unknown, densite: unknown): string {
  const a = alignementDessine(cellule, hColonne, densite);
  return `text-align:${a.h};vertical-align:${a.v};padding:${MARGES_DENSITE[a.pad]}`;
}

function tableau(d: DescriptionDocument): string {
  const densite = d.densiteTableau;
  const hCol = (i: number): unknown => d.alignements?.[i];
  const entete = d.entetes
    .map((t, i) => `<th style="${styleCellule(d.alignementsEntetes?.[i], hCol(i), densite)}">${echapperHtml(t)}</th>`)
    .join('');
  const corps = d.lignes
    .map(
      (ligne, r) =>
        `<tr>${d.entetes
          .map(
            (_e, i) =>
              `<td style="${styleCellule(d.alignementsCellules?.[r]?.[i], hCol(i), densite)}">${echapperHtml(ligne[i] ?? '')}</td>`,
          )
          .join('')}</tr>`,
    )
    .join('');
  const totaux =
    d.ligneTotaux && d.ligneTotaux.length > 0
      ? `<tr class="tot">${d.entetes
          .map((_e, i) => `<td style="${styleCellule(undefined, hCol(i), densite)}">${echapperHtml(d.ligneTotaux?.[i] ?? '')}</td>`)
          .join('')}</tr>`
      : '';
  return `<table><thead><tr>${entete}</tr></thead><tbody>${corps}${totaux}</tbody></table>`;
}

function paires(d: DescriptionDocument): string {
  const blocs = (d.pairesFiche ?? [])
    .map((p) => {
      const classes = ['fbox', p.pleineLargeur ? 'full' : '', p.estMontant ? 'amt' : ''].filter(Boolean).join(' ');
      return `<div class="${classes}"><div class="flbl">${echapperHtml(p.libelle)}</div><div class="fval">${echapperHtml(p.valeur)}</div></div>`;
    })
    .join('');
  return `<div class="fgrid-doc">${blocs}</div>`;
}

function sections(d: DescriptionDocument): string {
  return (d.sections ?? [])
    .map((s) => {
      const cadre = s.encadre === 'simple' || s.encadre === 'juridique' ? ` ${s.encadre}` : '';
      const paras = (s.paragraphes ?? []).map((p) => `<p>${echapperHtml(p)}</p>`).join('');
      const points = s.points && s.points.length > 0 ? `<ul>${s.points.map((p) => `<li>${echapperHtml(p)}</li>`).join('')}</ul>` : '';
      return `<section class="sec-box${cadre}"><h2>${echapperHtml(s.titre)}</h2>${paras}${points}</section>`;
    })
    .join('');
}

function signature(d: DescriptionDocument, date: string): string {
  const { signature: sig, cachet } = visuelsImprimes(d.structure);
  const visuels =
    sig || cachet
      ? `<div class="visuels">${sig ? `<img class="sig" alt="" src="${echapperHtml(sig)}">` : ''}${
          cachet ? `<img class="cachet" alt="" src="${echapperHtml(cachet)}">` : ''
        }</div><div class="importee">${TEXTE_SIGNATURE_IMPORTEE}</div>`
      : `<div class="manuscrite">${TEXTE_SIGNATURE_MANUSCRITE}</div>`;
  const nom = nomSignataire(d.structure);
  return `<div class="sign"><div>${echapperHtml(ligneFaitA(d.structure, date))}</div><div class="fonction">${echapperHtml(
    fonctionSignataire(d.structure),
  )}</div>${visuels}${nom ? `<div class="nom">${echapperHtml(nom)}</div>` : ''}</div>`;
}

export function construireHtmlImpression(d: DescriptionDocument, aujourdhui = ''): string {
  const orientation = orientationDe(d);
  const paysage = orientation === 'landscape';
  const date = d.dateDocument || aujourdhui;
  const { logo } = visuelsImprimes(d.structure);
  const droite = [
    echapperAvecSauts(d.structure.mentionsDroite ?? ''),
    d.reference ? `Réf. : ${echapperHtml(d.reference)}` : '',
    date ? `Date : ${echapperHtml(date)}` : '',
  ]
    .filter((t) => t !== '')
    .join('<br>');
  return `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>${echapperHtml(d.titre)}</title>
<style>${styles(paysage, geometrieA4(orientation).margeCssMm)}</style></head>
<body>
<div class="bandeau"><div class="b"></div><div class="o"></div></div>
<header class="entete"><div class="org">${echapperHtml(d.structure.nomOrganisme)}</div><div class="logo">${
    logo ? `<img alt="" src="${echapperHtml(logo)}">` : ''
  }</div><div class="mentions">${droite}</div></header>
<h1>${echapperHtml(d.titre)}</h1>
${d.pairesFiche && d.pairesFiche.length > 0 ? paires(d) : ''}${d.entetes.length > 0 ? tableau(d) : ''}${sections(d)}${
    d.signable ? signature(d, date) : ''
  }
<div class="ftr"><span></span><span>${formatCourt(orientation)} · Page 1 sur 1</span></div>
</body></html>`;
}
