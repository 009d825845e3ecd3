// The application's issuer: the identity printed on certificates and diplomas and shown by
// the help and about screens. It is ours, never the user's organisation, and lives here only
// (its support number comes from the application's identity, like the WhatsApp links').
import { NUMERO_SUPPORT_AFFICHE } from '../core/identity';

const LOGO_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="240" height="100" viewBox="0 0 240 100">
<g transform="translate(4 4) scale(0.82)">
<rect width="112" height="112" rx="22" fill="#1D3F91"/>
<path d="M22 84V30h14l20 30 20-30h14v54H76V52L56 80 36 52v32z" fill="#E8A808"/>
</g>
<text x="106" y="56" font-family="Roboto, Arial, sans-serif" font-size="28" font-weight="700" fill="#1D3F91" textLength="124" lengthAdjust="spacingAndGlyphs">MAVELO</text>
<text x="107" y="80" font-family="Roboto, Arial, sans-serif" font-size="13" fill="#475569">Éditeur</text>
</svg>`;

const SIGNATURE_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="236" height="152" viewBox="0 0 236 152">
<path d="M14 110c18-42 34-78 46-76 14 2-18 74-4 76 12 2 26-48 40-46 12 2-4 40 8 40 14 0 22-30 36-30 12 0 6 22 18 22 16 0 30-18 52-20"
 fill="none" stroke="#1D3F91" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M40 126c50-8 110-10 170-6" fill="none" stroke="#1D3F91" stroke-width="2.5" stroke-linecap="round"/>
</svg>`;

// An oval stamp: fitted into a square, it leaves the signature block short enough for a
// landscape page.
const CACHET_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="188" height="150" viewBox="0 0 188 150">
<ellipse cx="94" cy="75" rx="89" ry="70" fill="none" stroke="#B42318" stroke-width="5"/>
<ellipse cx="94" cy="75" rx="72" ry="54" fill="none" stroke="#B42318" stroke-width="2"/>
<text x="94" y="50" text-anchor="middle" font-family="Roboto, Arial, sans-serif" font-size="10" font-weight="700" fill="#B42318">CERTIFICATION</text>
<text x="94" y="83" text-anchor="middle" font-family="Roboto, Arial, sans-serif" font-size="26" font-weight="700" fill="#B42318">MAVELO</text>
<text x="94" y="104" text-anchor="middle" font-family="Roboto, Arial, sans-serif" font-size="9" font-weight="700" fill="#B42318">FORMATION HORS LIGNE</text>
</svg>`;

const enDonnees = (svg: string): string => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;

export interface IdentiteEmetteur {
  nom: string;
  slogan: string;
  /** WhatsApp assistance and contact number. */
  numero: string;
  lieu: string;
  fonctionSignataire: string;
  nomSignataire: string;
  /** The visuals as SVG text (documents) and as data URIs (screens). */
  logoSvg: string;
  signatureSvg: string;
  cachetSvg: string;
  logo: string;
  signature: string;
  cachet: string;
}

export const EMETTEUR: Readonly<IdentiteEmetteur> = Object.freeze({
  nom: 'MAVELO',
  slogan: 'Des outils sobres pour les services de proximité',
  numero: NUMERO_SUPPORT_AFFICHE,
  lieu: 'Dakar',
  fonctionSignataire: 'Le Directeur des programmes',
  nomSignataire: 'Direction MAVELO',
  logoSvg: LOGO_SVG,
  signatureSvg: SIGNATURE_SVG,
  cachetSvg: CACHET_SVG,
  logo: enDonnees(LOGO_SVG),
  signature: enDonnees(SIGNATURE_SVG),
  cachet: enDonnees(CACHET_SVG),
});

/** "WhatsApp officiel : " and the number, as the documents' contact line writes it. */
export const LIGNE_CONTACT_EMETTEUR = `WhatsApp officiel : ${EMETTEUR.numero}`;
