// Free status texts reduced to a short badge word and a badge colour.

/** Lower case, é/è/ô/à without accent, every run of white space as one space. */
function normaliserStatut(texte: string): string {
  return texte.toLowerCase().replace(/[éè]/g, 'e').replace(/ô/g, 'o').replace(/à/g, 'a').replace(/\s+/g, ' ');
}

const MOTS_COURTS: readonly (readonly [readonly string[], string])[] = [
  [['conforme', 'en règle'], 'Conforme'],
  [['acquisition'], 'Acquisition'],
  [['partiel'], 'Partiel'],
  [['réparation', 'garage', 'immobilis', 'maintenance'], 'Réparation'],
  [['déclaré', 'signalé'], 'Déclaré'],
  [['versée', 'contribution vers'], 'Versée'],
  [['versé', 'encaissé', 'soldé'], 'Versé'],
  [['clos', 'clôturé', 'archivé', 'résolu', 'terminé'], 'Clos'],
  [['en service', 'actif', 'active', 'exploitation'], 'Actif'],
  [['attente', 'à valider', 'à prévoir'], 'En attente'],
  [['en cours', 'suivi'], 'En cours'],
  [['retard', 'impayé', 'arriéré', 'échu'], 'Retard'],
  [['annulé', 'rejeté', 'suspendu', 'résilié'], 'Annulé'],
  [['payé', 'réglé'], 'Payé'],
  [['validé', 'confirmé', 'approuvé'], 'Validé'],
].map(([mots, mot]) => [(mots as string[]).map(normaliserStatut), mot as string] as const);

/** A short word for narrow badges, e.g. "Réceptionné & En service" → "Actif". */
export function motStatutCourt(texte: unknown): string {
  const t = String(texte ?? '').trim();
  if (t === '') return '—';
  const n = normaliserStatut(t);
  for (const [mots, mot] of MOTS_COURTS) {
    if (mots.some((m) => n.includes(m))) return mot;
  }
  if (t.length <= 12) return t;
  const premier = t.split(/[\s\-/]+/)[0] ?? '';
  return premier.length >= 4 && premier.length <= 12 ? premier : t;
}

export type CouleurStatut = 'vert' | 'orange' | 'rouge' | 'gris';

const GROUPES_COULEUR: readonly (readonly [CouleurStatut, readonly string[]])[] = [
  ['vert', ['pay', 'valid', 'term', 'actif', 'service', 'confirm', 'conform', 'vers']],
  ['orange', ['attent', 'cours', 'bas', 'planif', 'garage', 'répar', 'repar', 'partiel', 'acquis', 'déclar', 'declar', 'suivi']],
  ['rouge', ['annul', 'rejet', 'retard', 'suspend', 'impay']],
  ['gris', ['archiv', 'clos', 'clôtur']],
];

/** The badge colour of a status text; undefined means the default blue. */
export function couleurStatut(texte: unknown): CouleurStatut | undefined {
  const t = String(texte ?? '').toLowerCase();
  for (const [couleur, mots] of GROUPES_COULEUR) {
    if (mots.some((m) => t.includes(m))) return couleur;
  }
  return undefined;
}
