// What the module screen has open over its views: the delete confirmation, the unsaved-input
// question, a row's action sheet and the tools drawer; and the deletion they lead to.
import { useMemo, useState } from 'preact/hooks';
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { MESSAGE_SUPPRESSION_REFUS_MAITRE } from '../../core/mutations';
import { uneALaFois } from '../../core/uneALaFois';
import { refus, type Permissions } from '../../core/droits';
import type { OperationsModule } from './operations';

export interface DemandeSuppression {
  /** The records as the list showed them: a record changed since goes to the conflict dialog. */
  fiches: Fiche[];
  ids: string[];
  libelle: string;
}

export interface EntreesDialogues {
  module: DescripteurModule;
  droits: Pick<Permissions, 'peutEcrire' | 'peutSupprimer'>;
  operations: OperationsModule;
  message(texte: string): void;
  /** Records left the store, or changed and wait in the conflict dialog: out of the selection. */
  retirerDeSelection(ids: string[]): void;
  /** Records deleted: an open sheet on one of them closes. */
  apresSuppression(ids: string[]): void;
  /** After a deletion, complete or not: the list is read again. */
  recharger(): Promise<unknown>;
  signalerDonneesModifiees(): void;
}

export function useDialoguesModule(e: EntreesDialogues) {
  const [suppression, setSuppression] = useState<DemandeSuppression | null>(null);
  const [nonEnregistre, setNonEnregistre] = useState(false);
  const [actionsLigne, setActionsLigne] = useState<Fiche | null>(null);
  const [outils, setOutils] = useState(false);
  const uneSuppression = useMemo(() => uneALaFois(), []);

  const toutFermer = () => {
    setSuppression(null);
    setNonEnregistre(false);
    setActionsLigne(null);
    setOutils(false);
  };

  /** Back: closes what is open, one thing at a time; tells whether there was anything. */
  const fermerUn = (): boolean => {
    if (actionsLigne) setActionsLigne(null);
    else if (nonEnregistre) setNonEnregistre(false);
    else if (outils) setOutils(false);
    else if (suppression) setSuppression(null);
    else return false;
    return true;
  };

  const demanderSuppression = (vues: Fiche[], libelle: string) => {
    const ids = vues.map((f) => f.id);
    const r = refus('supprimer', e.droits);
    if (r) {
      e.message(r);
      return;
    }
    setActionsLigne(null);
    setSuppression({ fiches: vues, ids, libelle });
  };

  const confirmerSuppression = (demande: DemandeSuppression) =>
    uneSuppression(async () => {
      const r = refus('supprimer', e.droits);
      setSuppression(null);
      if (r) {
        e.message(r);
        return;
      }
      const resultat = await e.operations.supprimer(e.module, demande.fiches);
      if (!resultat.ok) {
        if (resultat.nb > 0) {
          // Some were deleted; the others changed after they were seen and wait in the conflict dialog.
          e.retirerDeSelection(demande.ids);
          e.signalerDonneesModifiees();
        }
        const erreur = resultat.erreur instanceof Error ? resultat.erreur.message : resultat.erreur ? String(resultat.erreur) : '';
        e.message(resultat.message || erreur || MESSAGE_SUPPRESSION_REFUS_MAITRE);
        await e.recharger();
        return;
      }
      e.retirerDeSelection(demande.ids);
      e.apresSuppression(demande.ids);
      await e.recharger();
      e.signalerDonneesModifiees();
      e.message(resultat.message || `${demande.ids.length} élément(s) supprimé(s) définitivement.`);
    });

  return {
    suppression,
    annulerSuppression: () => setSuppression(null),
    demanderSuppression,
    confirmerSuppression,
    nonEnregistre,
    setNonEnregistre,
    actionsLigne,
    setActionsLigne,
    outils,
    setOutils,
    toutFermer,
    fermerUn,
  };
}

export type DialoguesModule = ReturnType<typeof useDialoguesModule>;
