// The module screen's modal sheets: delete confirmation, unsaved input, row actions.
import type { ComponentChildren } from 'preact';
import { useRef } from 'preact/hooks';
import { useDialogueModal } from '../../widgets/dialogueModal';
import { Icone } from '../../widgets/Icone';

function Feuille(p: { nom: string; children: ComponentChildren; surFond?: () => void; surEchap(): void }) {
  const racine = useRef<HTMLDivElement>(null);
  useDialogueModal(racine, { fermer: p.surEchap });
  return (
    <div class="mavelo-fond" onClick={(e) => e.target === e.currentTarget && p.surFond?.()}>
      <div ref={racine} class="mavelo-feuille" role="dialog" aria-modal="true" aria-label={p.nom}>
        {p.children}
      </div>
    </div>
  );
}

export function DialogueSuppression(p: { libelle: string; surAnnuler(): void; surConfirmer(): void }) {
  return (
    <Feuille nom="Confirmer la suppression" surEchap={p.surAnnuler}>
      <h2>Confirmer la suppression</h2>
      <p>
        Voulez-vous supprimer définitivement <strong>{p.libelle}</strong> ? Cette opération est enregistrée dans le journal d'audit SHA-256.
      </p>
      <div class="mavelo-actions">
        <button type="button" class="mavelo-btn" onClick={p.surAnnuler}>
          Annuler
        </button>
        <button type="button" class="mavelo-btn mavelo-btn-danger" onClick={p.surConfirmer}>
          <Icone nom="corbeille" /> Confirmer la suppression
        </button>
      </div>
    </Feuille>
  );
}

export function DialogueNonEnregistre(p: { enCours: boolean; surContinuer(): void; surAbandonner(): void; surEnregistrer(): void }) {
  return (
    <Feuille nom="Modifications non enregistrées" surEchap={p.surContinuer}>
      <h2>Modifications non enregistrées</h2>
      <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
      <div class="mavelo-actions">
        <button type="button" class="mavelo-btn" onClick={p.surContinuer}>
          Continuer la saisie
        </button>
        <button type="button" class="mavelo-btn mavelo-btn-danger" onClick={p.surAbandonner}>
          Abandonner
        </button>
        <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={p.enCours} aria-busy={p.enCours} onClick={p.surEnregistrer}>
          Enregistrer
        </button>
      </div>
    </Feuille>
  );
}

export interface ActionLigne {
  texte: string;
  icone: string;
  danger?: boolean;
  action(): void;
}

export function FeuilleActionsLigne(p: { reference: string; actions: ActionLigne[]; surFermer(): void }) {
  return (
    <Feuille nom={`Actions — ${p.reference}`} surFond={p.surFermer} surEchap={p.surFermer}>
      <div class="mavelo-barre-feuille">
        <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={p.surFermer}>
          <Icone nom="chevron-gauche" /> Retour
        </button>
        <span class="mavelo-titre-feuille">{p.reference}</span>
        <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={p.surFermer}>
          <Icone nom="fermer" /> Fermer
        </button>
      </div>
      <div class="mavelo-liste-actions">
        {p.actions.map((a) => (
          <button type="button" class={`mavelo-btn mavelo-btn-action-ligne${a.danger ? ' mavelo-btn-danger' : ''}`} onClick={a.action}>
            <Icone nom={a.icone} /> {a.texte}
          </button>
        ))}
      </div>
    </Feuille>
  );
}
