// The way back from a restore: the data it replaced were kept, and are put back on request.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { uneALaFois } from '../../core/uneALaFois';
import { annulerRestauration, lireCopieAvantRestauration, type BilanRestauration } from '../../security/contenuSauvegarde';

const dateHeure = (iso: string): string => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime())
    ? ''
    : `${d.toLocaleDateString('fr-FR')} à ${d.toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' })}`;
};

export const messageAnnulationRestauration = (b: Pick<BilanRestauration, 'lignesRestaurees'>): string =>
  `Restauration annulée : les données d'avant la restauration sont revenues (${b.lignesRestaurees} fiche(s)).`;

/** `revision` changes after each restore, so that the offer is read again. */
export function AnnulationRestauration(p: {
  identifiant: string;
  revision: number;
  surAnnulee(message: string, bilan: BilanRestauration): void;
}) {
  const [copieDu, setCopieDu] = useState<string | null>(null);
  const [enCours, setEnCours] = useState(false);
  const lancer = useMemo(() => uneALaFois(setEnCours), []);

  useEffect(() => {
    let vivant = true;
    lireCopieAvantRestauration().then(
      (c) => vivant && setCopieDu(c ? c.cree_le_utc : null),
      () => undefined,
    );
    return () => {
      vivant = false;
    };
  }, [p.revision]);

  if (copieDu === null) return null;
  const annuler = () =>
    lancer(async () => {
      const bilan = await annulerRestauration(p.identifiant);
      setCopieDu(null);
      if (bilan) p.surAnnulee(messageAnnulationRestauration(bilan), bilan);
    });
  return (
    <div class="mavelo-carte mavelo-annulation-restauration" role="region" aria-label="Annuler la dernière restauration">
      <p>
        Les données présentes avant la restauration du {dateHeure(copieDu)} ont été conservées. L'annulation les remet en place : les fiches
        saisies depuis la restauration seront remplacées.
      </p>
      <button type="button" class="mavelo-btn" disabled={enCours} aria-busy={enCours} onClick={() => void annuler()}>
        Annuler la restauration
      </button>
    </div>
  );
}
