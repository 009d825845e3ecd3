import { describe, expect, it, vi } from 'vitest';
import { fermerAuVerrou, fermerToutAuVerrou, sansVerrouEntreTemps } from './fermetureAuVerrou';

describe('closing on lock', () => {
  it('closes each registered view once, even when one of them throws, and skips withdrawn ones', () => {
    const a = vi.fn();
    const retiree = vi.fn();
    const c = vi.fn();
    fermerAuVerrou(a);
    fermerAuVerrou(() => {
      throw new Error('déjà fermée');
    });
    fermerAuVerrou(retiree)();
    fermerAuVerrou(c);
    fermerToutAuVerrou();
    fermerToutAuVerrou();
    expect([a.mock.calls.length, retiree.mock.calls.length, c.mock.calls.length]).toEqual([1, 0, 1]);
  });

  it('tells whether the session locked while a document action was under way', async () => {
    expect((await sansVerrouEntreTemps(async () => 1)).verrouille).toBe(false);
    const r = await sansVerrouEntreTemps(async () => {
      await Promise.resolve();
      fermerToutAuVerrou();
      return 2;
    });
    expect(r).toEqual({ resultat: 2, verrouille: true });
  });
});
