// The training screen: progress, one card per module (practice, evaluation, subject,
// correction, certificate), the evaluation form and the diploma once all modules are passed.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { CATALOGUE, type DescripteurModule } from '../../core/catalogue';
import { NOTE_MAX, SEUIL_REUSSITE, apprenantDe, estReussi, type ReponsesEvaluation, type ResultatFormation } from '../../core/formation';
import { NOM_APPLICATION } from '../../core/identity';
import { compterFichesFormation, corrigerEvaluation, lireResultatsApprenant } from '../../core/resultatsFormation';
import { composerCorrige, composerSujet, nomFichierEvaluation } from '../../documents/documentsEvaluation';
import { EMETTEUR } from '../../documents/emetteur';
import { Icone } from '../../widgets/Icone';
import { ouvrirDocumentEvaluation, ouvrirTitre } from '../../documents/ouvrirFormation';
import { titreCertificat, titreDiplome } from '../../documents/titreOfficiel';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';
import { CarteModuleFormation } from './CarteModuleFormation';
import { FormulaireEvaluation } from './FormulaireEvaluation';
import { PanneauMessage } from '../composants/PanneauMessage';
import './formation.css';

interface Evaluation {
  module: DescripteurModule;
  reponses: ReponsesEvaluation;
}

const texteErreur = (e: unknown): string => (e instanceof Error ? e.message : String(e));

export function EcranFormation({ shell, session }: ProprietesEcran) {
  const apprenant = apprenantDe(session.compte);
  const [resultats, setResultats] = useState<Record<string, ResultatFormation> | null>(null);
  const [fiches, setFiches] = useState<Record<string, number>>({});
  const [message, setMessage] = useState('');
  const [evaluation, setEvaluation] = useState<Evaluation | null>(null);
  const [correction, setCorrection] = useState(false);
  const derniereReferenceDiplome = useRef('');
  const corrigerUneFois = useMemo(() => uneALaFois(setCorrection), []);

  useEffect(() => {
    let actif = true;
    void (async () => {
      try {
        const [lus, comptes] = await Promise.all([
          lireResultatsApprenant(apprenant),
          Promise.all(CATALOGUE.map(async (m) => [m.id, await compterFichesFormation(m)] as const)),
        ]);
        if (!actif) return;
        setResultats(lus);
        setFiches(Object.fromEntries(comptes));
      } catch (e) {
        if (!actif) return;
        setResultats({});
        setMessage(texteErreur(e));
      }
    })();
    return () => {
      actif = false;
    };
  }, [apprenant]);

  const tous = resultats ?? {};
  const reussis = CATALOGUE.filter((m) => estReussi(tous[m.id]?.note)).length;
  const diplomeAcquis = resultats !== null && reussis === CATALOGUE.length;

  const contexte = (m: DescripteurModule) => ({ apprenant, structure: session.structure, note: tous[m.id]?.note });
  const ouvrirSujet = (m: DescripteurModule) =>
    ouvrirDocumentEvaluation((o) => composerSujet(m, o, contexte(m)), nomFichierEvaluation('sujet', m.id));
  const ouvrirCorrige = (m: DescripteurModule) =>
    ouvrirDocumentEvaluation((o) => composerCorrige(m, o, contexte(m)), nomFichierEvaluation('corrige', m.id));

  const ouvrirDiplome = () => {
    let maintenant = new Date();
    let titre = titreDiplome(apprenant, maintenant);
    // Each opening gives its own reference, even two openings in the same millisecond.
    if (titre.reference === derniereReferenceDiplome.current) {
      maintenant = new Date(maintenant.getTime() + 1);
      titre = titreDiplome(apprenant, maintenant);
    }
    derniereReferenceDiplome.current = titre.reference;
    ouvrirTitre(titre);
  };

  const evaluer = (m: DescripteurModule) => {
    setMessage('');
    setEvaluation({ module: m, reponses: {} });
    window.scrollTo(0, 0);
  };

  const corriger = () =>
    corrigerUneFois(async () => {
      const e = evaluation;
      if (!e) return;
      try {
        const issue = await corrigerEvaluation(e.module, e.reponses, apprenant);
        setMessage(issue.message);
        if (!issue.ok) return;
        setResultats((r) => ({ ...(r ?? {}), [e.module.id]: issue.resultat }));
        setEvaluation(null);
        window.scrollTo(0, 0);
      } catch (err) {
        setMessage(texteErreur(err));
      }
    });

  const panneau = <PanneauMessage message={message} fermer={() => setMessage('')} />;

  return (
    <div class="mavelo-formation">
      <header class="mavelo-formation-entete">
        <h1>Formation officielle — {NOM_APPLICATION}</h1>
        <p>
          Apprenant : <strong>{apprenant}</strong> · Progression : {reussis} module(s) réussi(s) sur {CATALOGUE.length} (seuil de réussite :{' '}
          {SEUIL_REUSSITE}/{NOTE_MAX}).
        </p>
      </header>

      {evaluation ? (
        <FormulaireEvaluation
          module={evaluation.module}
          reponses={evaluation.reponses}
          enCours={correction}
          surReponse={(q, i) => setEvaluation((e) => (e ? { ...e, reponses: { ...e.reponses, [q]: i } } : e))}
          surSujet={() => ouvrirSujet(evaluation.module)}
          surAnnuler={() => setEvaluation(null)}
          surCorriger={() => void corriger()}
          message={panneau}
        />
      ) : (
        <>
          {panneau}
          {resultats === null ? (
            <p>Chargement…</p>
          ) : (
            <div class="mavelo-formation-modules">
              {CATALOGUE.map((m) => (
                <CarteModuleFormation
                  key={m.id}
                  module={m}
                  resultat={tous[m.id]}
                  fichesEntrainement={fiches[m.id] ?? 0}
                  pratiquePossible={shell.ecranAccessible('module')}
                  surPratiquer={() => shell.definirModeFormation(true, m.id)}
                  surEvaluer={() => evaluer(m)}
                  surSujet={() => ouvrirSujet(m)}
                  surCorrige={() => ouvrirCorrige(m)}
                  surCertificat={() => ouvrirTitre(titreCertificat(m, apprenant, tous[m.id]))}
                />
              ))}
            </div>
          )}
          {diplomeAcquis && (
            <section class="mavelo-carte mavelo-formation-diplome" aria-labelledby="mavelo-diplome-titre">
              <h2 id="mavelo-diplome-titre">Diplôme officiel {EMETTEUR.nom} de fin de formation acquis</h2>
              <p>
                Tous les {CATALOGUE.length} modules ont atteint le seuil de {SEUIL_REUSSITE}/{NOTE_MAX}.
              </p>
              <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={ouvrirDiplome}>
                <Icone nom="apercu" /> Ouvrir le diplôme officiel {EMETTEUR.nom}
              </button>
            </section>
          )}
        </>
      )}
    </div>
  );
}
