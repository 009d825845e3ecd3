// Banner above the header in collaborator mode: connection state, who is signed in,
// pending offline operations, and the sync and sign-out buttons.
import { libelleRole } from '../../team/roles';
import { lireCle } from '../../core/stockage';

export const CLE_FILE_HORS_LIGNE = 'mavelo-wifi-offline-queue';

/** Number of queued offline operations; an unreadable queue counts as empty. */
export function longueurFileHorsLigne(): number {
  try {
    const v: unknown = JSON.parse(lireCle('local', CLE_FILE_HORS_LIGNE) ?? '[]');
    return Array.isArray(v) ? v.length : 0;
  } catch {
    return 0;
  }
}

export function BandeauCollaborateur(p: {
  connecte: boolean;
  nomComplet: string;
  role: string;
  enAttente: number;
  surSynchroniser: () => void;
  surDeconnecter: () => void;
}) {
  return (
    <div class={p.connecte ? 'mavelo-bandeau-collab' : 'mavelo-bandeau-collab mavelo-hors-ligne'} role="status">
      <span>
        {p.connecte ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
        {' · '}
        {p.nomComplet} ({libelleRole(p.role)})
        {p.enAttente > 0 && <strong> · {p.enAttente} opération(s) en attente</strong>}
      </span>
      <span class="mavelo-bandeau-collab-actions">
        <button type="button" class="mavelo-btn" onClick={p.surSynchroniser}>
          Synchroniser
        </button>
        <button type="button" class="mavelo-btn" onClick={p.surDeconnecter}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
