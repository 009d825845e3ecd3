// The stand-alone print page of a training title: a complete HTML document the host prints.
import * as C from './couleurs';
import { echapperHtml } from './echappement';
import { EMETTEUR, LIGNE_CONTACT_EMETTEUR } from './emetteur';
import {
  LIGNE_POUR_EMETTEUR,
  corpsOfficiel,
  intituleTitre,
  ligneFaitAEmetteur,
  orientationTitre,
  type TitreOfficiel,
} from './titreOfficiel';

const bleuPct = Math.round(C.PART_BLEUE_BANDEAU * 100);

function styles(paysage: boolean): string {
  return `@page{size:A4 ${paysage ? 'landscape' : 'portrait'};margin:12mm}
*{box-sizing:border-box}
html,body{margin:0;padding:0;background:#fff}
body{font-family:Inter,Arial,sans-serif;color:${C.TEXTE};-webkit-print-color-adjust:exact;print-color-adjust:exact}
.bandeau{display:flex;height:6px;margin-bottom:12px}.bandeau .b{width:${bleuPct}%;background:${C.BLEU}}.bandeau .o{flex:1;background:${C.OR}}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;border-bottom:2px solid ${C.BLEU};padding-bottom:10px;margin-bottom:18px}
.emetteur{font-size:16px;font-weight:bold;color:${C.BLEU}}
.slogan{font-size:11px;font-style:italic;color:${C.LIBELLE}}
.contact{font-size:11px;color:${C.MENTIONS}}
.logo img{height:52px;display:block}
.mentions{text-align:right;font-size:11px;color:${C.MENTIONS}}
h1{text-align:center;font-size:18px;color:${C.BLEU};margin:8px 0 10px}
.decerne{text-align:center;font-size:12px;color:${C.PIED}}
.apprenant{text-align:center;font-size:20px;font-weight:800;margin:4px 0 12px}
.corps{text-align:center;font-size:13px;line-height:1.55;max-width:620px;margin:0 auto 18px}
.sign{width:300px;margin:10px 0 0 auto;border:1px solid ${C.TRAIT_BOITE};border-radius:8px;padding:10px 12px;text-align:center;break-inside:avoid;page-break-inside:avoid}
.sign .fait{font-size:11px;color:${C.LIBELLE}}
.sign .pour{font-size:10.5px;font-weight:800;color:${C.BLEU};margin-top:4px}
.sign .fonction{font-size:13px;font-weight:900;margin:2px 0 6px}
.sign .visuels{display:flex;justify-content:center;align-items:center;gap:12px}
.sign .visuels img.sig{height:68px}.sign .visuels img.cachet{width:82px;height:82px;object-fit:contain}
.sign .trait{width:80%;margin:6px auto;border-top:1.5px solid ${C.OR}}
.sign .nom{font-size:13px;font-weight:900;color:${C.BLEU}}`;
}

export function construireHtmlCertificat(t: TitreOfficiel): string {
  const orientation = orientationTitre(t);
  const intitule = intituleTitre(t);
  const e = echapperHtml;
  return `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>${e(intitule)}</title>
<style>${styles(orientation === 'landscape')}</style></head>
<body>
<div class="bandeau"><div class="b"></div><div class="o"></div></div>
<header class="entete"><div><div class="emetteur">${e(EMETTEUR.nom)}</div><div class="slogan">${e(EMETTEUR.slogan)}</div><div class="contact">${e(
    LIGNE_CONTACT_EMETTEUR,
  )}</div></div><div class="logo"><img alt="" src="${e(EMETTEUR.logo)}"></div><div class="mentions"><strong>Réf. :</strong> ${e(
    t.reference,
  )}<br>Réussite : ${e(t.dateReussite)}<br>Délivré le : ${e(t.dateDelivrance)}</div></header>
<h1>${e(intitule)}</h1>
<div class="decerne">Décerné à</div>
<div class="apprenant">${e(t.apprenant)}</div>
<p class="corps">${e(corpsOfficiel(t, false))}</p>
<div class="sign"><div class="fait">${e(ligneFaitAEmetteur(t.dateDelivrance))}</div><div class="pour">${e(
    LIGNE_POUR_EMETTEUR,
  )}</div><div class="fonction">${e(EMETTEUR.fonctionSignataire)}</div><div class="visuels"><img class="sig" alt="" src="${e(
    EMETTEUR.signature,
  )}"><img class="cachet" alt="" src="${e(EMETTEUR.cachet)}"></div><div class="trait"></div><div class="nom">${e(
    EMETTEUR.nomSignataire,
  )}</div></div>
</body></html>`;
}
