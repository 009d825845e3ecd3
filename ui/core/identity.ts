// The application's identity, from the one file the host build reads too.
import identity from '../../identity.json';
import { numeroInternationalAffiche } from './pays';

export const NOM_APPLICATION: string = identity.productName;
export const VERSION_APPLICATION: string = identity.version;
export const IDENTIFIANT_APPLICATION: string = identity.identifier;
export const SITE_EDITEUR_HOTE: string = identity.publisherHost;
export const PREFIXE_WHATSAPP: string = identity.whatsappPrefix;
/** The publisher's WhatsApp support number, digits only (links), and as people read it. */
export const NUMERO_SUPPORT: string = identity.supportNumber;
export const NUMERO_SUPPORT_AFFICHE: string = numeroInternationalAffiche(identity.supportNumber);
/** The publisher's Ed25519 public keys for update manifests (base64url, 32 bytes each). */
export const CLES_MISE_A_JOUR: readonly string[] = identity.updateKeys;
