// What the shell gives to the screens it shows, and what the module screen reports back.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import type { EnvoyerMutation } from '../../core/mutations';
import type { Structure } from '../../core/structure';
import type { DemandeVisionneuse } from '../../documents/visionneuseShell';
import type { Compte } from '../../security/compte';
import type { EntreeFile } from '../../team/fileHorsLigne';
import type { Permissions } from '../../core/droits';
import type { Disposition } from './classeAppareil';
import type { MemoireVues } from './memoireVues';
import type { CleEcran } from './navigation';
import type { Theme } from './theme';

export type SousVueModule = 'liste' | 'formulaire' | 'fiche';

/** Operations every screen may call. */
export interface OperationsShell {
  /** Goes to a screen through the refusal rules and the unsaved-input guard. */
  allerA(ecran: CleEcran, reinitialiser?: boolean): void;
  ouvrirModule(moduleId: string): void;
  /** Raises `mavelo-back`, like the header and context bar back buttons. */
  retour(): void;
  /** Locks (owner device) or disconnects (collaborator). */
  verrouiller(): void;
  recompter(): Promise<void>;
  /** Training mode on or off; with a module id the module is selected too. */
  definirModeFormation(actif: boolean, moduleId?: string): void;
  /** Whether a screen is part of this build and allowed to the signed-in account. */
  ecranAccessible(ecran: CleEcran): boolean;
  /**
   * Opens the shell's A4 document viewer (portrait first) on a document built for the
   * orientation chosen in the viewer. Absent until the viewer is part of the build.
   */
  ouvrirVisionneuseDocument?: (demande: DemandeVisionneuse) => void;
}

export interface FileCollaborateur {
  enAttente: number;
  refusees: readonly EntreeFile[];
  oublierRefusee(seq: number): void;
}

export interface ContexteSession {
  compte: Compte;
  permissions: Permissions;
  collaborateur: boolean;
  /** Collaborator mode: connected to the owner's device (false: offline). */
  connecte: boolean;
  structure: Structure;
  modeFormation: boolean;
  /** Records per module id, training records left out. */
  comptages: Readonly<Record<string, number>>;
  /** Collaborator mode: the tables pulled from the owner's device, by store name. */
  tablesDistantes?: Readonly<Record<string, readonly Fiche[]>>;
  /** Collaborator mode: sends a change to the owner's device. */
  envoyerMutation?: EnvoyerMutation;
  /** Collaborator mode: the signed-in account's offline queue and refused changes. */
  fileCollaborateur?: FileCollaborateur;
  disposition: Disposition;
  telephone: boolean;
  theme: Theme;
  /** An update is waiting: its entries carry the reminder mark. */
  rappelMiseAJour?: boolean;
}

export interface ProprietesEcran {
  shell: OperationsShell;
  session: ContexteSession;
}

/** A change sent to the owner's device instead of the local database (collaborator mode). */
export type EnvoiMutation = EnvoyerMutation;

export interface ProprietesEcranModule extends ProprietesEcran {
  module: DescripteurModule;
  identifiant: string;
  role: string;
  devise: string;
  structure: Structure;
  modeFormation: boolean;
  tablesDistantes?: Readonly<Record<string, readonly Fiche[]>>;
  envoyerMutation?: EnvoiMutation;
  memoireVues: MemoireVues;
  signalerSaisieNonEnregistree(nonEnregistree: boolean): void;
  signalerSousVue(sousVue: SousVueModule): void;
  signalerDonneesModifiees(): void;
  /** "S'entraîner sur ce formulaire": training mode on this module. */
  pratiquerFormulaire(): void;
}

/**
 * Marker the back resolution looks for: an open calendar popover carries
 * `data-mavelo-calendrier-ouvert` (it receives `mavelo-back-cal`). A document viewer has its
 * own marker (documents/retourVisionneuse).
 */
export const ATTRIBUT_CALENDRIER_OUVERT = 'data-mavelo-calendrier-ouvert';

/**
 * Marker of the open backup dialog: "back" closes it through `mavelo-back-sauvegarde` before
 * leaving the screen.
 */
export const ATTRIBUT_DIALOGUE_SAUVEGARDE = 'data-mavelo-dialogue-sauvegarde';
export const EVENEMENT_RETOUR_SAUVEGARDE = 'mavelo-back-sauvegarde';
