// What the collaborator's join screen receives from start-up.
import type { InfoHoteWifi } from '../../team/detection';

export interface ProprietesRejoindre {
  /** `structure_nom` announced by the owner's device, or empty. */
  structureNom: string;
  /** Digits of the `invite` parameter of the page address, or empty. */
  invite: string;
  info?: InfoHoteWifi;
}
