// The French texts the bridge answers with; each is shown to the user as it is.

export const MSG_ENREGISTRE_DANS = 'Fichier enregistré dans : ';
export const MSG_ECHEC_ENREGISTREMENT_BUREAU = "Échec d'enregistrement : ";
export const MSG_ECHEC_ENREGISTREMENT_ANDROID = "Échec d'enregistrement Android : ";
export const MSG_ECHEC_TELECHARGEMENT = 'Échec du téléchargement : ';
export const msgTelecharge = (nom: string): string => `Fichier « ${nom} » téléchargé.`;

export const msgImpressionAndroid = (paysage: boolean): string =>
  `Service d'impression Android ouvert (${paysage ? 'Paysage' : 'Portrait'}).`;
export const MSG_ECHEC_IMPRESSION_ANDROID = 'Impression Android impossible : ';
export const MSG_APERCU_IMPRESSION_ENVOYE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MSG_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";
/** Even the page's own print dialog could not be asked for. */
export const MSG_IMPRESSION_IMPOSSIBLE = 'Impression impossible : ';

export const MSG_PARTAGE_ANDROID = 'Fenêtre de partage Android ouverte.';
export const MSG_ECHEC_PARTAGE_ANDROID = 'Partage Android impossible : ';
export const MSG_PRET_A_PARTAGER = 'Fichier prêt à partager : ';

export const MSG_WHATSAPP_OUVERT = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

export const MSG_RENDU_PDF_INDISPONIBLE = 'Rendu PDF natif indisponible hors Android.';
export const MSG_ECHEC_RENDU_PDF = 'Échec rendu PDF natif : ';
/** The Android host answered without any page. */
export const MSG_RENDU_PDF_VIDE = 'aucune page rendue.';
