// The sharing server's own files found damaged when sharing started, as the owner's team
// screen reports them: what was lost, where the damaged file was kept.

export interface FichierIllisible {
  fichier: string;
  /** Where the damaged file was moved; empty while it could not be moved. */
  misDeCote: string;
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The damaged files the sharing status lists (`fichiers_illisibles`); malformed entries are left out. */
export function lireFichiersIllisibles(valeur: unknown): FichierIllisible[] {
  if (!Array.isArray(valeur)) return [];
  const fichiers: FichierIllisible[] = [];
  for (const f of valeur) {
    if (f === null || typeof f !== 'object') continue;
    const o = f as Record<string, unknown>;
    if (texte(o.fichier) === '') continue;
    fichiers.push({ fichier: texte(o.fichier), misDeCote: texte(o.mis_de_cote) });
  }
  return fichiers;
}

const CONSEQUENCES: Record<string, string> = {
  'wifi_pending.json':
    "Les changements des collaborateurs qu'il contenait n'ont pas été repris : leurs appareils renverront ceux qu'ils gardent encore en attente.",
  'wifi_state.json': 'Les appareils collaborateurs doivent se reconnecter.',
};

/** The owner's message for one damaged file. */
export function avisFichierIllisible(f: FichierIllisible): string {
  const consequence = CONSEQUENCES[f.fichier] ?? '';
  if (f.misDeCote === '') {
    return `Le fichier ${f.fichier} du partage Wi-Fi est illisible et n'a pas pu être mis de côté : aucun changement des collaborateurs ne peut être enregistré tant qu'il reste dans le dossier de l'application. Déplacez-le ou libérez le dossier, puis réessayez. ${consequence}`.trim();
  }
  return `Le fichier ${f.fichier} du partage Wi-Fi était illisible au démarrage du partage ; il a été conservé tel quel sous « ${f.misDeCote} ». ${consequence}`.trim();
}
