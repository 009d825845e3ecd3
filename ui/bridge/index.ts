// The host bridge: the UI's one way to save, print, share, open WhatsApp, render PDF
// pages and drive the LAN server, whatever host the page runs in.
export { octetsVersBase64, texteVersBase64, base64VersOctets } from './base64';
export { nomDossierApplication } from './dossierApplication';
export { construireLienWhatsApp } from './lienWhatsApp';
export { typeHote, estHoteNatif, hoteBureau, pluginAndroid, texteErreur } from './hote';
export type { TypeHote, Orientation, MaveloNative, RuntimeHybride, HoteBureau } from './hote';
export type { ResultatPont } from './resultat';
export { enregistrerFichier, partagerFichier } from './fichiers';
export type { FichierAEnregistrer, FichierAPartager } from './fichiers';
export { imprimer } from './impression';
export type { DocumentAImprimer } from './impression';
export { ouvrirWhatsApp } from './whatsapp';
export { rendrePagesPdf, rendrePdfNatifDisponible, LARGEUR_RENDU_PDF_PAR_DEFAUT } from './pagesPdf';
export {
  demarrerServeurWifi,
  arreterServeurWifi,
  etatServeurWifi,
  publierSnapshotWifi,
  tirerMutationsWifi,
  confirmerMutationsWifi,
  revoquerSessionWifi,
  etatPartageParDefaut,
  PORT_WIFI_PAR_DEFAUT,
} from './serveurWifi';
export type { EtatPartageWifi, ReponsePublication, ResultatTirage, ReponseSimple } from './serveurWifi';
