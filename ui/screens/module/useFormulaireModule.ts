// The module's form host: the values being typed, their errors, the draft kept as they are
// typed, and the one save at a time.
import { useMemo, useState } from 'preact/hooks';
import { valeursParDefaut, appliquerCalculs, type DescripteurModule } from '../../core/catalogue';
import { CodesAutomatiques } from '../../core/codesAutomatiques';
import type { Fiche, ValeursFiche } from '../../core/fiche';
import { uneALaFois } from '../../core/uneALaFois';
import { ecrireBrouillon, effacerBrouillon, lireBrouillon, valeursNouveauFormulaire } from './brouillons';
import type { OperationsModule } from './operations';
import { sauvegarderFormulaire } from './sauvegarde';

export interface EntreesFormulaire {
  module: DescripteurModule;
  formation: boolean;
  peutEcrire: boolean;
  operations: OperationsModule;
  message(texte: string): void;
  /** The form closes: back to the list. */
  revenirALaListe(): void;
  /** A save went through: the saved record and what to tell. */
  apresSucces(fiche: Fiche | undefined, message: string): Promise<void>;
  /** Any answer of a save ends the unsaved-input dialog that may have asked for it. */
  apresReponse(): void;
}

export function useFormulaireModule(e: EntreesFormulaire) {
  const { module, formation } = e;
  const [edition, setEdition] = useState<Fiche | null>(null);
  const [valeurs, setValeurs] = useState<ValeursFiche>({});
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [nonEnregistre, setNonEnregistre] = useState(false);
  const [enregistrementEnCours, setEnregistrementEnCours] = useState(false);
  const unEnregistrement = useMemo(() => uneALaFois(setEnregistrementEnCours), []);

  const vider = () => {
    setEdition(null);
    setValeurs({});
    setErreurs({});
    setNonEnregistre(false);
  };

  /** A new record: defaults and fresh codes, under what a draft kept. */
  const preparerNouveau = (fiches: Fiche[]) => {
    const codes = new CodesAutomatiques(module, fiches);
    setValeurs(valeursNouveauFormulaire(valeursParDefaut(module, new Date(), (p, t) => codes.nouveau(p, t)), lireBrouillon(module.id, formation)));
    setEdition(null);
    setErreurs({});
    setNonEnregistre(false);
  };

  const preparerEdition = (f: Fiche) => {
    const v: ValeursFiche = { id: f.id };
    for (const c of module.champs) v[c.cle] = f[c.cle] ?? '';
    setValeurs(appliquerCalculs(module, v));
    setEdition(f);
    setErreurs({});
    setNonEnregistre(false);
  };

  const changerChamp = (cle: string, valeur: unknown) => {
    setValeurs((avant) => {
      const suivant = appliquerCalculs(module, { ...avant, [cle]: valeur });
      if (!edition) ecrireBrouillon(module.id, formation, suivant);
      return suivant;
    });
    setNonEnregistre(true);
  };

  // One save at a time: a second click or Enter while the first runs writes nothing.
  const enregistrer = () =>
    unEnregistrement(async () => {
      const issue = await sauvegarderFormulaire({ module, valeurs, ficheEditee: edition, peutEcrire: e.peutEcrire, operations: e.operations });
      e.apresReponse();
      switch (issue.genre) {
        case 'refus':
          e.message(issue.message);
          return;
        case 'erreurs':
          setErreurs(issue.erreurs);
          return;
        case 'echec':
          e.message(issue.message);
          if (issue.conflit) e.revenirALaListe();
          return;
        case 'succes':
          if (!edition) effacerBrouillon(module.id, formation);
          e.revenirALaListe();
          await e.apresSucces(issue.fiche, issue.message);
      }
    });

  return {
    edition,
    valeurs,
    erreurs,
    nonEnregistre,
    enregistrementEnCours,
    vider,
    preparerNouveau,
    preparerEdition,
    changerChamp,
    enregistrer,
  };
}

export type FormulaireModule = ReturnType<typeof useFormulaireModule>;
