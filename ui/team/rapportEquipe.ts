// The team access report: one row per account with the same texts as the team screen,
// and whether the Wi-Fi sharing server is running.
import type { EtatPartageWifi } from '../bridge/serveurWifi';
import type { ContenuRapport } from '../documents/rapport';
import type { Compte } from '../security/compte';
import { libelleRole } from '../core/droits';
import { textePremierAcces, texteStatutCompte } from './textesEquipe';

export const TITRE_RAPPORT_EQUIPE = "État des accès d'équipe & partage Wi-Fi local";
export const REFERENCE_RAPPORT_EQUIPE = 'EQP-CVR';
export const BASE_FICHIER_RAPPORT_EQUIPE = 'Equipe-WiFi-cvr';
export const EN_TETES_RAPPORT_EQUIPE = ['Identifiant', 'Nom complet', 'Rôle', 'Premier accès', 'Statut'] as const;

export function sousTitreRapportEquipe(etat: Pick<EtatPartageWifi, 'actif' | 'url_base'>): string {
  return etat.actif ? `Serveur Wi-Fi actif : ${etat.url_base}` : 'Serveur Wi-Fi local arrêté';
}

export function contenuRapportEquipe(comptes: readonly Compte[], etat: Pick<EtatPartageWifi, 'actif' | 'url_base'>): ContenuRapport {
  return {
    titre: TITRE_RAPPORT_EQUIPE,
    sousTitre: sousTitreRapportEquipe(etat),
    reference: REFERENCE_RAPPORT_EQUIPE,
    enTetes: EN_TETES_RAPPORT_EQUIPE,
    alignements: ['left', 'left', 'center', 'center', 'center'],
    lignes: comptes.map((c) => [c.identifiant, c.nom_complet, libelleRole(c.role), textePremierAcces(c), texteStatutCompte(c)]),
    signable: true,
  };
}
