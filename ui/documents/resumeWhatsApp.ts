// The text a record sheet sends through WhatsApp.
import { valeurAffichee } from '../core/affichage';
import type { DescripteurModule } from '../core/catalogue';
import type { ValeursFiche } from '../core/fiche';
import { libelleCourtResume } from '../core/libellesChamps';
import { estMontant } from '../core/nombres';

export const MESSAGE_WHATSAPP = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

export function resumeWhatsApp(module: DescripteurModule, fiche: ValeursFiche, nomOrganisme: string, devise: string): string {
  const lignes = [`*${nomOrganisme} — ${module.objetCentral}*`];
  for (const c of module.champs) {
    const v = fiche[c.cle];
    const montant = estMontant(c.cle, c.type);
    if (!montant && (v === undefined || v === null || String(v).trim() === '')) continue;
    lignes.push(`- ${libelleCourtResume(c.libelle)} : ${valeurAffichee(c, v, devise)}`);
  }
  return lignes.join('\n');
}
