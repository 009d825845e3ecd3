// Six collaborators, each sending one change a second for a minute to the owner's window
// that shares 10,000 records. Measured: the owner's pull-cycle time (from the page's own
// performance measures), the delay from a collaborator's send to the record stored in the
// owner's database, and how late a 100 ms timer of the owner's window ran meanwhile.
import { existsSync } from 'node:fs';
import { pbkdf2Sync } from 'node:crypto';
import { setTimeout as pause } from 'node:timers/promises';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { CATALOGUE } from '../../ui/core/catalogue';
import { APP_BINARY, Display, DesktopApp } from '../../e2e/support/desktop';
import { AIDES, attendre } from '../../e2e/desktop/parcours';
import { resumer } from '../startup/statistiques';

const FICHES = Number(process.env.FICHES ?? 10_000);
const COLLABORATEURS = 6;
const DUREE_S = Number(process.env.DUREE_S ?? 60);
const SEL = '00112233445566778899aabbccddeeff';
const PIN = '975310';
const present = existsSync(APP_BINARY);
let display: Display | undefined;

beforeAll(async () => {
  if (present) display = await Display.start();
});
afterAll(() => display?.stop());

async function semer(app: DesktopApp): Promise<void> {
  const pinHash = pbkdf2Sync(PIN, Buffer.from(SEL, 'hex'), 600_000, 32, 'sha256').toString('hex');
  const comptes = Array.from({ length: COLLABORATEURS }, (_, i) => ({
    id: `bench-c${i}`,
    identifiant: `collab${i}`,
    nom_affiche: `Collab ${i}`,
    nom_complet: `Collaborateur ${i}`,
    role: 'gestionnaire',
    sel_hex: SEL,
    pin_hash_hex: pinHash,
    actif: true,
    premier_acces: false,
    cree_le: new Date().toISOString(),
  }));
  await app.run(
    `const [tables, n, comptes] = args;
    const maintenant = new Date().toISOString();
    await new Promise((ok, ko) => {
      const r = indexedDB.open('mavelo_com_mavelo_civora');
      r.onerror = () => ko(r.error);
      r.onsuccess = () => {
        const db = r.result;
        const tx = db.transaction([...tables, 'comptes'], 'readwrite');
        for (const c of comptes) tx.objectStore('comptes').put(c);
        for (let i = 0; i < n; i++) {
          const table = tables[i % tables.length];
          tx.objectStore(table).put({ id: 'f' + i, op_uuid: 'o' + i, version_enregistrement: 1, cree_le: maintenant, modifie_le: maintenant,
            est_formation: false, est_exemple: false, num_registre: 'REG-' + i, nom_administre: 'Habitant numéro ' + i,
            zone_bloc: 'Bloc ' + (i % 40), observations: 'Dossier suivi par le comité, pièces vérifiées en réunion de zone.' });
        }
        tx.oncomplete = () => { db.close(); ok(); };
        tx.onerror = () => ko(tx.error);
      };
    });
    return true;`,
    CATALOGUE.map((m) => m.table),
    FICHES,
    comptes,
  );
}

async function connecter(base: string, i: number): Promise<string> {
  const pin_hash_hex = pbkdf2Sync(PIN, Buffer.from(SEL, 'hex'), 600_000, 32, 'sha256').toString('hex');
  const r = await fetch(`${base}/api/wifi/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ identifiant: `collab${i}`, pin_hash_hex, mot_de_passe_hash_hex: '', device_label: 'Banc' }),
  });
  const corps = (await r.json()) as { token?: string; erreur?: string };
  if (!corps.token) throw new Error(`connexion collab${i} : ${corps.erreur ?? r.status}`);
  return corps.token;
}

it.skipIf(!present)('owner pull cycles under six collaborators sending a change a second', async () => {
  const app = await DesktopApp.launch(display as Display);
  try {
    await attendre(app, `!!champ('Identifiant du Propriétaire *')`);
    await app.run(
      `${AIDES} saisir('Code PIN personnel (6 chiffres) *', '246813'); saisir('Confirmez le code PIN *', '246813'); bouton('Créer le compte et démarrer').click(); return true;`,
    );
    await attendre(app, `!!document.querySelector('[data-testid="total-enregistrements"]')`);
    await semer(app);
    await app.run(`${AIDES} bouton('Équipe').click(); return true;`);
    await attendre(app, `!!bouton('Activer le partage Wi-Fi local')`);
    const t0 = performance.now();
    await app.run(`${AIDES} bouton('Activer le partage Wi-Fi local').click(); return true;`);
    await attendre(app, `!!document.querySelector('.mavelo-badge-vert')`, 120_000);
    const demarrage = performance.now() - t0;
    const badge = await app.run<string>(`return document.querySelector('.mavelo-badge-vert').textContent;`);
    const base = `http://127.0.0.1:${/:(\d+)$/.exec(badge.trim())?.[1]}`;
    const tokens = await Promise.all(Array.from({ length: COLLABORATEURS }, (_, i) => connecter(base, i)));
    const taille = Number(
      (await fetch(`${base}/api/wifi/snapshot`, { headers: { Authorization: `Bearer ${tokens[0]}` } })).headers.get('content-length'),
    );

    // The owner's window: a 100 ms timer that notes how late it runs.
    await app.run(`performance.clearMeasures('mavelo-cycle-wifi'); window.__retards = []; let attendu = performance.now() + 100;
      window.__sonde = setInterval(() => { const t = performance.now(); window.__retards.push(t - attendu); attendu = t + 100; }, 100); return true;`);

    const table = CATALOGUE[0].table;
    let envoyees = 0;
    let refusees = 0;
    const fin = Date.now() + DUREE_S * 1000;
    await Promise.all(
      tokens.map(async (token, c) => {
        for (let n = 0; Date.now() < fin; n++) {
          const debut = Date.now();
          const id = `bench-${c}-${n}`;
          const r = await fetch(`${base}/api/wifi/mutate`, {
            method: 'POST',
            headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
            body: JSON.stringify({
              op_uuid: `op-${id}`,
              type: 'upsert',
              table,
              record: { id, nom_administre: `Envoi ${c}/${n}`, bench_envoye_ms: debut, est_formation: false },
              cree_le: new Date(debut).toISOString(),
              force: false,
            }),
          });
          if (r.ok) envoyees++;
          else refusees++;
          await pause(Math.max(0, 1000 - (Date.now() - debut)));
        }
      }),
    );
    await app.waitForScript(
      `return await new Promise((ok) => { const r = indexedDB.open('mavelo_com_mavelo_civora'); r.onsuccess = () => {
        const q = r.result.transaction(${JSON.stringify(table)}).objectStore(${JSON.stringify(table)}).getAll();
        q.onsuccess = () => { r.result.close(); ok(q.result.filter((f) => f.bench_envoye_ms).length === ${envoyees}); }; }; });`,
      60_000,
    );
    const mesures = await app.run<{ cycles: { duree: number; appliquees: number }[]; delais: number[]; retards: number[] }>(`
      clearInterval(window.__sonde);
      const cycles = performance.getEntriesByName('mavelo-cycle-wifi').map((m) => ({ duree: m.duration, appliquees: m.detail?.appliquees ?? 0 }));
      const fiches = await new Promise((ok) => { const r = indexedDB.open('mavelo_com_mavelo_civora'); r.onsuccess = () => {
        const q = r.result.transaction(${JSON.stringify(table)}).objectStore(${JSON.stringify(table)}).getAll();
        q.onsuccess = () => { r.result.close(); ok(q.result); }; }; });
      const delais = fiches.filter((f) => f.bench_envoye_ms).map((f) => Date.parse(f.modifie_le) - f.bench_envoye_ms);
      return { cycles, delais, retards: window.__retards };`);

    const avecChangements = mesures.cycles.filter((c) => c.appliquees > 0).map((c) => c.duree);
    const sansChangement = mesures.cycles.filter((c) => c.appliquees === 0).map((c) => c.duree);
    const max = (v: number[]) => (v.length ? Math.max(...v).toFixed(0) : '-');
    console.log(
      `\n${FICHES} fiches partagées, instantané ${(taille / 1e6).toFixed(1)} Mo, ${COLLABORATEURS} collaborateurs × ${DUREE_S} s`,
    );
    console.log(`démarrage du partage (instantané compris) : ${demarrage.toFixed(0)} ms`);
    console.log(`changements acceptés ${envoyees}, refusés ${refusees}, cycles ${mesures.cycles.length}`);
    if (avecChangements.length) console.log(`${resumer('cycle avec changements', avecChangements)}   pire ${max(avecChangements)} ms`);
    if (sansChangement.length) console.log(`${resumer('cycle sans changement', sansChangement)}   pire ${max(sansChangement)} ms`);
    console.log(`${resumer('envoi → base du propriétaire', mesures.delais)}   pire ${max(mesures.delais)} ms`);
    console.log(
      `${resumer(
        'retard d’une minuterie de 100 ms (fenêtre)',
        mesures.retards.map((r) => Math.max(0, r)),
      )}   pire ${max(mesures.retards)} ms`,
    );
    expect(mesures.delais.length).toBe(envoyees);
  } finally {
    await app.quit();
  }
});
