// Navigation rules of the shell, kept free of screens so that they are tested alone:
// entries, the 40-entry history, which screens an account may reach, and the order in
// which "back" is resolved.
import { EVENEMENT_RETOUR_VISIONNEUSE } from '../../documents/retourVisionneuse';
import type { Permissions } from '../../core/droits';

export type CleEcran = 'accueil' | 'module' | 'parametres' | 'mises_a_jour' | 'equipe' | 'journal' | 'formation' | 'aide' | 'apropos';

export interface EntreeNavigation {
  ecran: CleEcran;
  moduleId?: string;
}

export const TAILLE_MAX_HISTORIQUE = 40;

export function entreesEgales(a: EntreeNavigation, b: EntreeNavigation): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '');
}

/** The entry that stands for where the user is now. */
export function entreeCourante(ecran: CleEcran, moduleId: string): EntreeNavigation {
  return ecran === 'module' ? { ecran, moduleId } : { ecran };
}

/** Pushes `courante` on the way to `cible`; nothing changes when both are the same place. */
export function empiler(historique: readonly EntreeNavigation[], courante: EntreeNavigation, cible: EntreeNavigation): EntreeNavigation[] {
  if (entreesEgales(courante, cible)) return [...historique];
  const suite = [...historique, courante];
  return suite.length > TAILLE_MAX_HISTORIQUE ? suite.slice(suite.length - TAILLE_MAX_HISTORIQUE) : suite;
}

/** Where "back" leads once nothing else is open; null when it leads nowhere (dashboard). */
export function depiler(
  historique: readonly EntreeNavigation[],
  ecranCourant: CleEcran,
): { historique: EntreeNavigation[]; destination: EntreeNavigation | null } {
  if (historique.length > 0) {
    return { historique: historique.slice(0, -1), destination: historique[historique.length - 1] };
  }
  if (ecranCourant !== 'accueil') return { historique: [], destination: { ecran: 'accueil' } };
  return { historique: [], destination: null };
}

/** Screens kept from collaborators and from roles without the matching flag. */
export function ecranAutorise(ecran: CleEcran, collaborateur: boolean, p: Permissions): boolean {
  switch (ecran) {
    case 'equipe':
      return !collaborateur && p.peutGererEquipe;
    case 'journal':
      return !collaborateur && p.peutVoirAudit;
    case 'parametres':
      return !collaborateur && p.peutGererParametres;
    case 'mises_a_jour':
      return !collaborateur;
    default:
      return true;
  }
}

/** What is open on screen when "back" is asked, in the order back looks at it. */
export interface EtatRetour {
  visionneuseShell: boolean;
  visionneuseAutre: boolean;
  calendrierOuvert: boolean;
  gardeOuverte: boolean;
  dialogueSauvegarde: boolean;
  conflitsEnAttente: boolean;
  tiroirOuvert: boolean;
}

export interface ActionsRetour {
  fermerVisionneuseShell(): void;
  /** Raises the window event; returns true when a listener cancelled it. */
  lever(evenement: string, annulable: boolean): boolean;
  fermerGarde(): void;
  fermerSauvegarde(): void;
  abandonnerConflits(): void;
  fermerTiroirs(): void;
  depiler(): void;
}

export type EtapeRetour =
  'visionneuse-shell' | 'visionneuse' | 'calendrier' | 'garde' | 'sauvegarde' | 'conflits' | 'tiroirs' | 'module' | 'historique';

/** Takes the first applicable step of "back" and says which one it was. */
export function resoudreRetour(e: EtatRetour, a: ActionsRetour): EtapeRetour {
  if (e.visionneuseShell) {
    a.fermerVisionneuseShell();
    return 'visionneuse-shell';
  }
  if (e.visionneuseAutre && a.lever(EVENEMENT_RETOUR_VISIONNEUSE, true)) return 'visionneuse';
  if (e.calendrierOuvert) {
    a.lever(EVENEMENT_RETOUR_CALENDRIER, false);
    return 'calendrier';
  }
  if (e.gardeOuverte) {
    a.fermerGarde();
    return 'garde';
  }
  if (e.dialogueSauvegarde) {
    a.fermerSauvegarde();
    return 'sauvegarde';
  }
  if (e.conflitsEnAttente) {
    a.abandonnerConflits();
    return 'conflits';
  }
  if (e.tiroirOuvert) {
    a.fermerTiroirs();
    return 'tiroirs';
  }
  if (a.lever(EVENEMENT_RETOUR_MODULE, true)) return 'module';
  a.depiler();
  return 'historique';
}

export const EVENEMENT_RETOUR = 'mavelo-back';
export const EVENEMENT_RETOUR_CALENDRIER = 'mavelo-back-cal';
export const EVENEMENT_RETOUR_MODULE = 'mavelo-back-module';
