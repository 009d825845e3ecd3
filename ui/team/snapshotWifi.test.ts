import { beforeEach, describe, expect, it } from 'vitest';
import { base, CLE_INVITATIONS, tablesModules } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { enregistrerFiche, supprimerFiches } from '../core/enregistrements';
import { appliquerMutationsTirees } from './mutationsTirees';
import { construireSnapshot, CopiePartagee } from './snapshotWifi';

const [A, B] = tablesModules();
const awa = { identifiant: 'awa', role: 'proprietaire' };
const lire = async (texte: Promise<string>) =>
  JSON.parse(await texte) as Record<string, unknown> & { tables: Record<string, { id: string }[]> };

beforeEach(async () => {
  await baseNeuve();
});

describe('snapshot for the Wi-Fi server', () => {
  it('carries accounts, invitations with their expiry instant, tables without training records, tombstones', async () => {
    await base().comptes.put({ id: 'c1', identifiant: 'kofi', pin_hash_hex: 'ab', sel_hex: 'cd' });
    await base().meta.put({ cle: CLE_INVITATIONS, valeur: [{ code: '123456', expire_le: '2026-01-01T00:15:00.000Z' }] });
    await enregistrerFiche(A, { id: 'r1' }, awa);
    await enregistrerFiche(A, { id: 'essai' }, awa, true);
    await supprimerFiches(B, ['x'], awa);
    const s = await lire(construireSnapshot());
    expect(s.comptes).toEqual([{ id: 'c1', identifiant: 'kofi', pin_hash_hex: 'ab', sel_hex: 'cd' }]);
    expect(s.invitations).toEqual([
      { code: '123456', expire_le: '2026-01-01T00:15:00.000Z', expire_le_ms: Date.parse('2026-01-01T00:15:00.000Z') },
    ]);
    expect(s.tables[A].map((f) => f.id)).toEqual(['r1']);
    expect(Object.keys(s.tables)).toEqual(tablesModules());
    expect(s.tombstones).toMatchObject([{ table: B, id: 'x', deleted_by: 'awa' }]);
  });

  it('a copy kept between builds equals a fresh build after pulled and local changes', async () => {
    const copie = new CopiePartagee();
    await enregistrerFiche(A, { id: 'r1', v: 1 }, awa);
    await enregistrerFiche(B, { id: 'r2', v: 1 }, awa);
    await copie.construire();
    await appliquerMutationsTirees([{ type: 'upsert', table: B, record: { id: 'r3' }, utilisateur: 'kofi', op_uuid: 'o3' }]);
    expect(await lire(copie.construire())).toEqual(await lire(construireSnapshot()));
    await enregistrerFiche(A, { id: 'r1', v: 2 }, awa);
    await supprimerFiches(B, ['r2'], awa);
    const apres = await lire(copie.construire());
    expect(apres).toEqual(await lire(construireSnapshot()));
    expect(apres.tables[B].map((f) => f.id)).toEqual(['r3']);
  });
});
