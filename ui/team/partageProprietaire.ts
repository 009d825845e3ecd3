// The owner's device at start-up: read the sharing state (the server outlives a reload of the
// page), take any change a previous run accepted but never applied, then cycle while sharing runs.
import { estHoteNatif } from '../bridge/hote';
import { etatServeurWifi } from '../bridge/serveurWifi';
import { CyclePartage, dependancesHote, type Ecouteurs } from './cyclePartage';
import { definirEtatPartage } from './relaisPartage';

/** Returns the function that stops the cycles. */
export function lancerPartageProprietaire(ecouteurs: Ecouteurs): () => void {
  if (!estHoteNatif()) return () => undefined;
  const cycle = new CyclePartage(dependancesHote, ecouteurs);
  cycle.demarrer();
  void (async () => {
    const etat = await etatServeurWifi();
    definirEtatPartage(etat);
    await cycle.tirerEtAppliquer(etat.actif);
  })();
  return () => cycle.arreter();
}
