import { describe, expect, it } from 'vitest';
import { moduleParId } from '../core/catalogue';
import { resumeWhatsApp } from './resumeWhatsApp';

describe('WhatsApp summary of a record', () => {
  it('lists amounts always and other fields when filled, with short labels', () => {
    const m = moduleParId('module5')!;
    const texte = resumeWhatsApp(
      m,
      { code_piece: 'BUD-CVR-02', date_operation: '10/11/2026', montant_attendu: 400000, montant_verse: '', observations: '  ' },
      'Comité Civora',
      'FCFA',
    );
    expect(texte.split('\n')).toEqual([
      '*Comité Civora — Écriture budgétaire*',
      '- N° pièce comptable : BUD-CVR-02',
      '- Date opération : 10/11/2026',
      '- Montant prévu : 400 000 FCFA',
      '- Somme reçue / payée : 0 FCFA',
      '- Reste à mobiliser : 0 FCFA',
    ]);
  });
});
