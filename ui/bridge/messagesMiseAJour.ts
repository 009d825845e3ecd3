// The French texts of the update check and install flows.
import { decimalesFrancaises, formaterNombreFrancais } from '../core/nombres';

export const MSG_HORS_LIGNE =
  'Connexion Internet indisponible pour le moment. Vous pouvez continuer à travailler normalement sans Internet et réessayer plus tard.';
export const msgDejaDerniere = (v: string): string => `Vous utilisez déjà la dernière version certifiée (${v}).`;
export const msgAJour = (v: string): string => `Votre application est à jour (version ${v}). Vos données restent 100 % hors ligne.`;
export const msgDisponible = (v: string): string =>
  `La version ${v} est disponible et vérifiée par signature numérique. Vos données seront conservées.`;
export const MSG_REFUS_SECURITE = 'Mise à jour refusée par le contrôle de sécurité.';
export const MSG_SIGNATURE_MANIFESTE_INVALIDE = 'Signature du manifeste invalide.';

export const MSG_ETAPE_COPIE = 'Copie locale préventive de vos données…';
export const MSG_ETAPE_TELECHARGEMENT = 'Téléchargement sécurisé de la mise à jour…';
/** The host download's step: its percentage, or the bytes received when the size is unknown. */
export const msgEtapeEnCours = (p: { pct: number; attenduMo: number | null; octetsRecus: number }): string =>
  p.attenduMo === null && p.octetsRecus > 0
    ? `Téléchargement en cours (${formaterNombreFrancais(p.octetsRecus, 0)} octets reçus)…`
    : `Téléchargement en cours (${p.pct} %)…`;
export const MSG_ETAPE_CONTROLE = "Contrôle d'intégrité SHA-256 et signature…";
export const MSG_ETAPE_PRETE = 'Mise à jour vérifiée prête.';

export const msgInterrompu = (status: number): string => `Le téléchargement a été interrompu (code ${status}). Appuyez sur Réessayer.`;
export const MSG_ENDOMMAGE =
  'Contrôle de sécurité refusé : le fichier reçu a été endommagé sur le réseau et a été supprimé. Vos données sont intactes.';
export const msgFichierVerifie = (v: string): string =>
  `Fichier de mise à jour v${v} vérifié (SHA-256 conforme) et enregistré. Ouvrez-le pour terminer l'installation sans perdre vos données.`;
export const MSG_COUPE = 'Le téléchargement a été coupé avant la fin. Vos données sont intactes : appuyez sur Réessayer.';

export const MSG_PERMISSION_ANDROID =
  "Autorisez l'installation depuis cette source sur votre téléphone, puis appuyez sur Lancer l'installation maintenant.";
export const MSG_INSTALLATEUR_ANDROID = "La fenêtre d'installation Android est ouverte : suivez-la, vos données sont conservées.";
export const MSG_ECHEC_MAJ_ANDROID = 'Échec du téléchargement de la mise à jour : ';
export const MSG_INSTALLATEUR_BUREAU =
  'Le paquet de mise à jour a été vérifié (SHA-256 conforme) et ouvert dans l’installateur. Vos données sont conservées.';
export const MSG_ECHEC_MAJ_BUREAU = 'Échec de la mise à jour : ';
export const MSG_SUPPORT_NATIF_INDISPONIBLE = 'Support natif indisponible.';
export const MSG_FENETRE_INSTALLATION_ANDROID = "Fenêtre d'installation Android ouverte.";
export const MSG_INSTALLATION_ANDROID_INDISPONIBLE = 'Installation directe Android indisponible.';

/** A progress report as the update card shows it. */
export interface ProgresAffiche {
  etape: string;
  pct: number;
  recusMo: number;
  attenduMo: number | null;
  octetsRecus: number;
}

/** The progress line: the step, the percentage (unless the size is unknown) and the megabytes. */
export function texteProgres(p: ProgresAffiche): string {
  const mo =
    p.recusMo > 0
      ? ` (${decimalesFrancaises(p.recusMo, 2)} Mo${p.attenduMo !== null ? ` / ${decimalesFrancaises(p.attenduMo, 2)} Mo` : ''})`
      : '';
  const tailleInconnue = p.attenduMo === null && p.octetsRecus > 0;
  return tailleInconnue ? `${p.etape}${mo}` : `${p.etape} ${p.pct} %${mo}`;
}

/** " · Taille : 0,2 Mo" for a known size, nothing otherwise. */
export function texteTaille(octets: unknown): string {
  return typeof octets === 'number' && Number.isFinite(octets) && octets > 0
    ? ` · Taille : ${decimalesFrancaises(octets / 1_048_576, 1)} Mo`
    : '';
}
