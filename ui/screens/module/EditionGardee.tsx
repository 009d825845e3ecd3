// The edit a lock interrupted, offered back on the list: taken up or dropped by the person, never applied alone.
import type { DescripteurModule } from '../../core/catalogue';
import { referenceFiche } from '../../core/referenceFiche';
import type { BrouillonEdition } from './brouillons';

export const texteEditionGardee = (module: DescripteurModule, b: BrouillonEdition): string =>
  `Une modification non enregistrée de la fiche ${referenceFiche(module, b.fiche)} (${module.objetCentral}) a été conservée.`;

export const MESSAGE_EDITION_EN_ATTENTE =
  'Une modification non enregistrée de cette fiche a été conservée : reprenez-la ou abandonnez-la depuis la liste avant de la modifier à nouveau.';

export function EditionGardee(p: { module: DescripteurModule; brouillon: BrouillonEdition; reprendre(): void; abandonner(): void }) {
  return (
    <div class="mavelo-message mavelo-edition-gardee" role="status">
      <span>{texteEditionGardee(p.module, p.brouillon)}</span>
      <span class="mavelo-actions">
        <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={p.abandonner}>
          Abandonner la modification
        </button>
        <button type="button" class="mavelo-btn mavelo-btn-petit mavelo-btn-primaire" onClick={p.reprendre}>
          Reprendre la modification
        </button>
      </span>
    </div>
  );
}
