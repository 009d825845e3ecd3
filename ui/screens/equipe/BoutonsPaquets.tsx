// Foot of the team screen: export and import of synchronisation packets.
import type { ProprietesEcran } from '../shell/contrat';

export interface ProprietesBoutonsPaquets extends ProprietesEcran {
  annoncer(message: string): void;
}

export function BoutonsPaquets(_props: ProprietesBoutonsPaquets) {
  return null;
}
