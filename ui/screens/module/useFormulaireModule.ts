// The module's form host: the values being typed, their errors, the draft kept as they are
// typed (a lock or a closed window takes the form away, never the input), and the one save at
// a time.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { valeursParDefaut, appliquerCalculs, type DescripteurModule } from '../../core/catalogue';
import { CodesAutomatiques } from '../../core/codesAutomatiques';
import type { Fiche, ValeursFiche } from '../../core/fiche';
import { uneALaFois } from '../../core/uneALaFois';
import {
  ecrireBrouillon,
  ecrireBrouillonEdition,
  effacerBrouillon,
  effacerBrouillonEdition,
  lireBrouillon,
  lireBrouillonsEdition,
  valeursNouveauFormulaire,
  type BrouillonEdition,
} from './brouillons';
import type { OperationsModule } from './operations';
import { demanderEnregistrement } from './demandeEnregistrement';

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
  // An edit interrupted earlier (the session locked over it): offered back, applied only on request.
  const [editionsGardees, setEditionsGardees] = useState<BrouillonEdition[]>([]);
  const relireEditionsGardees = () => setEditionsGardees(lireBrouillonsEdition(module.id, formation));
  useEffect(relireEditionsGardees, [module.id, formation]);
  const editionGardee = editionsGardees[0] ?? null;

  const oublierEdition = (idFiche: string) => {
    effacerBrouillonEdition(module.id, formation, idFiche);
    relireEditionsGardees();
  };

  const vider = () => {
    setEdition(null);
    setValeurs({});
    setErreurs({});
    setNonEnregistre(false);
  };

  /** The person left the form: input abandoned or saved, its edit draft goes with it. */
  const fermer = () => {
    if (edition && nonEnregistre) oublierEdition(edition.id);
    vider();
  };

  /** An edit of this record was interrupted and waits for the person's choice on the list. */
  const editionEnAttente = (idFiche: string) => editionsGardees.some((b) => b.fiche.id === idFiche);

  /** A new record: defaults and fresh codes, under what a draft kept. */
  const preparerNouveau = (fiches: Fiche[]) => {
    const codes = new CodesAutomatiques(module, fiches);
    setValeurs(
      valeursNouveauFormulaire(
        valeursParDefaut(module, new Date(), (p, t) => codes.nouveau(p, t)),
        lireBrouillon(module.id, formation),
      ),
    );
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

  /** The kept edit, back in the form as it was left: still unsaved, against the record as first opened. */
  const reprendreEditionGardee = () => {
    if (!editionGardee) return;
    setValeurs(appliquerCalculs(module, { ...editionGardee.valeurs, id: editionGardee.fiche.id }));
    setEdition(editionGardee.fiche);
    setErreurs({});
    setNonEnregistre(true);
  };

  const changerChamp = (cle: string, valeur: unknown) => {
    setValeurs((avant) => {
      const suivant = appliquerCalculs(module, { ...avant, [cle]: valeur });
      if (edition) ecrireBrouillonEdition(module.id, formation, { fiche: edition, valeurs: suivant });
      else ecrireBrouillon(module.id, formation, suivant);
      return suivant;
    });
    setNonEnregistre(true);
  };

  // One save at a time: a second click or Enter while the first runs writes nothing.
  const enregistrer = () =>
    unEnregistrement(async () => {
      const issue = await demanderEnregistrement({
        module,
        valeurs,
        ficheEditee: edition,
        peutEcrire: e.peutEcrire,
        operations: e.operations,
      });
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
    fermer,
    editionGardee,
    editionEnAttente,
    reprendreEditionGardee,
    oublierEditionGardee: () => editionGardee && oublierEdition(editionGardee.fiche.id),
    preparerNouveau,
    preparerEdition,
    changerChamp,
    enregistrer,
  };
}

export type FormulaireModule = ReturnType<typeof useFormulaireModule>;
