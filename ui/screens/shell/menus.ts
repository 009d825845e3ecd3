// Which entries the drawers and the side bar show, from the screens present in this
// build and allowed to the signed-in account.
import type { CleEcran } from './navigation';

export interface EntreeMenu {
  ecran: CleEcran;
  libelle: string;
  icone: string;
  reinitialiser?: boolean;
  pastille?: boolean;
}

type Surface = 'modules' | 'plus' | 'laterale-bureau' | 'laterale-tablette';

const LIBELLES: Record<Surface, Partial<Record<CleEcran, string>>> = {
  modules: {
    parametres: ' Paramètres',
    mises_a_jour: ' Mises à jour & Nouveautés ',
    equipe: ' Équipe & Wi-Fi',
    journal: ' Journal SHA-256',
    formation: ' Formation',
    aide: ' Aide interactive',
    apropos: ' À propos',
  },
  plus: {
    accueil: ' Tableau de bord',
    parametres: ' Paramètres',
    mises_a_jour: ' Mises à jour & Nouveautés ',
    equipe: ' Équipe & Wi-Fi',
    journal: ' Audit SHA-256',
    formation: ' Formation',
    aide: ' Aide',
    apropos: ' À propos',
  },
  'laterale-bureau': {
    equipe: 'Équipe',
    journal: 'Audit',
    formation: 'Formation',
    aide: 'Aide',
    mises_a_jour: 'Mises à jour ',
    apropos: 'À propos',
  },
  'laterale-tablette': {
    equipe: 'Équipe',
    journal: 'Audit',
    formation: 'Formation',
    aide: 'Aide',
    mises_a_jour: 'MAJ ',
    apropos: 'À propos',
  },
};

const ICONES: Partial<Record<CleEcran, string>> = {
  accueil: 'accueil',
  parametres: 'parametres',
  mises_a_jour: 'rafraichir',
  equipe: 'equipe',
  journal: 'journal',
  formation: 'formation',
  aide: 'aide',
  apropos: 'info',
};

/** Screen entries of a surface, in its order, keeping only the reachable ones. */
export function entreesOutils(surface: Surface, accessible: (ecran: CleEcran) => boolean, rappelMiseAJour: boolean): EntreeMenu[] {
  const ordre: CleEcran[] =
    surface === 'modules' || surface === 'plus'
      ? ['accueil', 'parametres', 'mises_a_jour', 'equipe', 'journal', 'formation', 'aide', 'apropos']
      : ['equipe', 'journal', 'formation', 'aide', 'mises_a_jour', 'apropos'];
  const libelles = LIBELLES[surface];
  return ordre
    .filter((e) => libelles[e] !== undefined && accessible(e))
    .map((ecran) => ({
      ecran,
      libelle: libelles[ecran] as string,
      icone: ICONES[ecran] as string,
      reinitialiser: ecran === 'accueil' ? true : undefined,
      pastille: ecran === 'mises_a_jour' ? rappelMiseAJour : undefined,
    }));
}
