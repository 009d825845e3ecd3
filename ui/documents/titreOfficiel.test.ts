import { describe, expect, it } from 'vitest';
import { moduleParId, type DescripteurModule } from '../core/catalogue';
import { EMETTEUR } from './emetteur';
import { construireHtmlCertificat } from './pageCertificat';
import { corpsApercu, descriptionTitre, nomFichierTitre, titreCertificat, titreDiplome } from './titreOfficiel';

const m3 = moduleParId('module3') as DescripteurModule;
const maintenant = new Date(2026, 10, 20, 9, 30);

describe('training titles', () => {
  it('a certificate takes the stored result, or 16, today and the module reference', () => {
    const stocke = {
      id: 'x',
      apprenant_id: 'Awa',
      module_id: 'module3',
      etat: 'reussi' as const,
      note: 20,
      date_reussite: '01/10/2026',
      date_delivrance: '02/10/2026',
      reference: 'CERT-CVR-MODULE3-0042',
    };
    expect(titreCertificat(m3, 'Awa', stocke, maintenant)).toMatchObject({
      note: 20,
      dateReussite: '01/10/2026',
      dateDelivrance: '02/10/2026',
      reference: 'CERT-CVR-MODULE3-0042',
      orientation: 'portrait',
    });
    const defaut = titreCertificat(m3, 'Awa', undefined, maintenant);
    expect(defaut).toMatchObject({ note: 16, dateReussite: '20/11/2026', dateDelivrance: '20/11/2026', reference: 'CERT-CVR-MODULE3' });
    expect(nomFichierTitre(titreCertificat(m3, 'Awa', stocke))).toBe('Certificat-MAVELO-CERT-CVR-MODULE3-0042.pdf');
    expect(corpsApercu(defaut)).toBe(
      `MAVELO certifie qu'Awa a réussi le module « ${m3.nom} » de MAVELO Civora Pro avec la note vérifiée de 16/20.`,
    );
  });

  it('the diploma: a new reference from the clock, and the issuer in place of the organisation', () => {
    const d = titreDiplome('Awa', new Date(1_765_000_004_821));
    expect(d.reference).toBe('DIPL-CVR-4821');
    expect(nomFichierTitre(d)).toBe('Diplome-MAVELO-DIPL-CVR-4821.pdf');
    const description = descriptionTitre(d);
    expect(description).toMatchObject({ titre: 'DIPLÔME OFFICIEL MAVELO DE FIN DE FORMATION', reference: 'DIPL-CVR-4821', signable: true });
    expect(description.structure.nomOrganisme).toBe(EMETTEUR.nom);
  });

  it('the print page escapes the learner and leaves the threshold out of the wording', () => {
    const t = { ...titreCertificat(m3, 'Awa <b>&</b> "Ba"', undefined, maintenant), orientation: 'landscape' as const };
    const html = construireHtmlCertificat(t);
    expect(html).toContain('@page{size:A4 landscape;margin:12mm}');
    expect(html).toContain('Awa &lt;b&gt;&amp;&lt;/b&gt; &quot;Ba&quot;');
    expect(html).not.toContain('<b>&</b>');
    expect(html).toContain('avec la note vérifiée de 16/20.');
    expect(html).not.toContain('seuil requis');
    expect(html).toContain(`Fait à ${EMETTEUR.lieu}, le 20/11/2026`);
  });
});
