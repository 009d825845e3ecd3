import { describe, expect, it } from 'vitest';
import type { Tombstone } from './fiche';
import { fusionnerListesTombstones } from './tombstones';

describe('tombstone list', () => {
  const t = (id: string, quand = '1'): Tombstone => ({ table: 'x', id, deleted_at: quand, deleted_by: 'u' });
  it('replaces in place and keeps the last 2000', () => {
    expect(fusionnerListesTombstones([t('a'), t('b')], [t('a', '2'), t('c')]).map((e) => e.id + e.deleted_at)).toEqual(['a2', 'b1', 'c1']);
    const longue = fusionnerListesTombstones(
      Array.from({ length: 2000 }, (_, i) => t(`i${i}`)),
      [t('nouveau')],
    );
    expect(longue).toHaveLength(2000);
    expect(longue[0].id).toBe('i1');
    expect(longue.at(-1)?.id).toBe('nouveau');
  });
});
