// Stands for the conflict dialog until the first conflict arrives: the dialog and the record
// operations it settles conflicts with are loaded then, not at start-up. Once loaded it stays,
// so that the outcome of the last choice remains on screen.
import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { abonnerConflits, conflitsEnAttente, viderConflits } from '../../core/conflitsEnAttente';
import { fermerAuVerrou } from '../../core/fermetureAuVerrou';
import type { ProprietesDialogueConflits } from './DialogueConflits';

export function ConflitsALaDemande(p: ProprietesDialogueConflits) {
  const [Dialogue, setDialogue] = useState<ComponentType<ProprietesDialogueConflits> | null>(null);
  const [demande, setDemande] = useState(() => conflitsEnAttente().length > 0);

  // Conflicts that arrive while the dialog's code is on its way go with the session all the same.
  useEffect(() => fermerAuVerrou(viderConflits), []);
  useEffect(() => {
    if (demande) return;
    const suivre = () => {
      if (conflitsEnAttente().length > 0) setDemande(true);
    };
    suivre();
    return abonnerConflits(suivre);
  }, [demande]);
  useEffect(() => {
    if (!demande || Dialogue) return;
    let actif = true;
    void import('./DialogueConflits').then((m) => {
      if (actif) setDialogue(() => m.DialogueConflits);
    });
    return () => {
      actif = false;
    };
  }, [demande, Dialogue]);

  return Dialogue ? <Dialogue {...p} /> : null;
}
