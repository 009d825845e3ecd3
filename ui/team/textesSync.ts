// The French texts of synchronisation packets and of the conflict dialog.
import type { SourceConflit } from '../core/conflitsEnAttente';

export const LIBELLE_EXPORTER_PAQUET = 'Exporter paquet sync (.json)';
export const LIBELLE_IMPORTER_PAQUET = 'Importer paquet sync (.json)';
export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';
/** A write refused by the device: the file is good and may be imported again. */
export const messageImportPaquetInterrompu = (raison: string): string =>
  `Synchronisation interrompue : ${raison} Le fichier n'est pas en cause : importez-le de nouveau une fois le problème réglé (ce qui a déjà été intégré est conservé).`;

export const messageExport = (suppressions: number, messageEnregistrement: string): string =>
  `Paquet de synchronisation exporté (incluant ${suppressions} suppression(s)). ${messageEnregistrement}`;

export const messageImport = (ajoutes: number, remplaces: number, supprimes: number, conflits: number): string =>
  `Synchronisation : ${ajoutes} ajouté(s), ${remplaces} mis à jour, ${supprimes} supprimé(s), ${conflits} conflit(s) à arbitrer.`;

export const LIBELLE_DIALOGUE_CONFLITS = 'Résolution de conflit de synchronisation';
export const titreConflits = (n: number): string => `Conflit de synchronisation (${n} restant${n > 1 ? 's' : ''})`;
export const BADGES_SOURCE: Readonly<Record<SourceConflit, string>> = {
  wifi: 'Conflit Wi-Fi (HTTP 409)',
  paquet: 'Conflit paquet local (.json)',
  enregistrement: 'Conflit enregistrement local',
};
export const EXPLICATION_CONFLIT =
  "Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à conserver : aucune donnée n'est écrasée silencieusement.";
export const COLONNE_CHAMP = 'Champ';
export const colonneLocale = (version: number): string => `Ma version locale (v${version})`;
export const colonneDistante = (version: number): string => `Version distante / Maître (v${version})`;
export const VALEUR_ABSENTE = '—';
export const BOUTON_PRENDRE_DISTANTE = 'Prendre la version distante';
export const BOUTON_GARDER_LOCALE = 'Garder ma version locale';
export const BOUTON_REPORTER = 'Reporter';

export const MESSAGE_CONFLIT_A_REVOIR =
  "Cette fiche a encore changé depuis le conflit : comparez à nouveau les deux versions (rien n'a été écrit).";
export const LIGNE_SUPPRESSION_LOCALE = 'Ma version locale : suppression de la fiche.';
export const LIGNE_SUPPRESSION_DISTANTE = 'Version distante : suppression de la fiche.';

/** `fiche`: the record as a person names it (its number). */
export const messageConflitResolu = (fiche: string, choix: 'local' | 'distant'): string =>
  `Conflit résolu sur ${fiche} (${choix === 'local' ? 'version locale conservée' : 'version distante appliquée'}).`;
