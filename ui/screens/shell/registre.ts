// The screen registry: for every screen key, its default title and layout flags, and,
// for the screens that exist in this build, how to load their component. A screen
// joins the menus and bars by adding its loader to `COMPOSANTS_ECRANS`.
import type { ComponentType } from 'preact';
import type { CleEcran } from './navigation';
import type { ProprietesEcran, ProprietesEcranModule } from './contrat';

export interface EntreeRegistre {
  ecran: CleEcran;
  titreDefaut: string;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
}

const entree = (ecran: CleEcran, titreDefaut: string, contexte: boolean, bas: boolean, accueil: boolean): EntreeRegistre => ({
  ecran,
  titreDefaut,
  afficherBarreContextuelle: contexte,
  afficherBarreInferieure: bas,
  afficherBoutonAccueil: accueil,
});

export const REGISTRE_ECRANS: Readonly<Record<CleEcran, EntreeRegistre>> = {
  accueil: entree('accueil', 'Tableau de bord', false, true, false),
  module: entree('module', 'Module métier', false, true, true),
  parametres: entree('parametres', 'Paramètres', true, false, true),
  mises_a_jour: entree('mises_a_jour', 'Mises à jour & Nouveautés', true, false, true),
  equipe: entree('equipe', 'Équipe & Wi-Fi local', true, false, true),
  journal: entree('journal', "Journal d'audit SHA-256", true, false, true),
  formation: entree('formation', 'Formation hors ligne', true, false, true),
  aide: entree('aide', 'Aide interactive', true, false, true),
  apropos: entree('apropos', 'À propos', true, false, true),
};

type ProprietesPour<K extends CleEcran> = K extends 'module' ? ProprietesEcranModule : ProprietesEcran;
export type ChargeurEcran<K extends CleEcran = CleEcran> = () => Promise<ComponentType<ProprietesPour<K>>>;

/**
 * Screens present in this build. The dashboard is part of the start-up bundle; every
 * other screen is loaded the first time it is opened (dynamic import), e.g.
 *   module: () => import('../module/EcranModule').then((m) => m.EcranModule),
 */
export const COMPOSANTS_ECRANS: { [K in CleEcran]?: ChargeurEcran<K> } = {
  accueil: () => import('../accueil/Accueil').then((m) => m.Accueil),
  module: () => import('../module/EcranModule').then((m) => m.EcranModule),
  journal: () => import('../journal/EcranJournal').then((m) => m.EcranJournal),
  equipe: () => import('../equipe/EcranEquipe').then((m) => m.EcranEquipe),
  formation: () => import('../formation/EcranFormation').then((m) => m.EcranFormation),
  parametres: () => import('../parametres/EcranParametres').then((m) => m.EcranParametres),
  mises_a_jour: () => import('../mises_a_jour/EcranMisesAJour').then((m) => m.EcranMisesAJour),
  aide: () => import('../aide/EcranAide').then((m) => m.EcranAide),
  apropos: () => import('../apropos/EcranAPropos').then((m) => m.EcranAPropos),
};

export function ecranExiste(ecran: CleEcran): boolean {
  return COMPOSANTS_ECRANS[ecran] !== undefined;
}
