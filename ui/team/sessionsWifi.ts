// Collaborator sessions as the owner's screen shows them, and the label a collaborator's
// browser gives its device.

export interface SessionWifi {
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The session summaries the server sent; entries without a token are left out. */
export function lireSessions(valeur: unknown): SessionWifi[] {
  if (!Array.isArray(valeur)) return [];
  const sessions: SessionWifi[] = [];
  for (const s of valeur) {
    if (s === null || typeof s !== 'object') continue;
    const o = s as Record<string, unknown>;
    if (texte(o.token) === '') continue;
    sessions.push({
      token: texte(o.token),
      identifiant: texte(o.identifiant),
      nom_complet: texte(o.nom_complet),
      role: texte(o.role),
      device_label: texte(o.device_label),
      derniere_activite_ms: typeof o.derniere_activite_ms === 'number' ? o.derniere_activite_ms : 0,
    });
  }
  return sessions;
}

/** Local time as HH:MM:SS. */
export function heureActivite(ms: number): string {
  return new Date(ms).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });
}

/** The device label from the browser's user-agent text. */
export function libelleAppareil(userAgent: string): string {
  if (/android/i.test(userAgent)) return 'Téléphone / Tablette Android';
  if (/iPhone|iPad|iOS/.test(userAgent)) return 'iPhone / iPad';
  if (userAgent.includes('Windows')) return 'Ordinateur Windows';
  if (userAgent.includes('Mac')) return 'Ordinateur Mac';
  return 'Navigateur collaborateur';
}
